"Vantorel file V2"
2,500, 3
"t"
#TRUE#,#TRUE#,#FALSE#,#FALSE#
"&hA0","0","Dump1","Stop"
"Stop","Stop","Stop","Stop"
#FALSE#
"a ""note"", with commas"
