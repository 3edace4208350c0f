"Vantorel file V2"
1
1000
9
"eeprom-write.scm"
#FALSE#
#FALSE#
#FALSE#
#TRUE#
"&hA0"
" 0"
"&h55"
"&hAA"
"&hA0"
" 0"
"Stop"
"Stop"
#TRUE#
"Go 1 writes 55 AA at EEPROM address 0; Go 2 sets the address back to 0"
