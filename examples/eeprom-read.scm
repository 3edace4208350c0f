"Vantorel file V2"
1
1000
9
"eeprom-read.scm"
#FALSE#
#FALSE#
#FALSE#
#TRUE#
"&hA0"
" 0"
"Stop"
"Stop"
"&hA1"
"Dump1"
"Dump1"
"Dump1"
#TRUE#
"Go 1 sets the EEPROM address to 0; Go 2 reads three bytes from there into Dump1"
