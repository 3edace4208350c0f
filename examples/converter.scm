"Vantorel file V2"
1
200
9
"converter.scm"
#FALSE#
#FALSE#
#FALSE#
#TRUE#
"&h90"
"&h40"
"Potmeter"
"Stop"
"&h91"
"Indicator"
"Stop"
"Stop"
#TRUE#
"Go 1 writes the slider to the D/A output; Go 2 reads input 0 onto the indicator; Seq12 runs both"
