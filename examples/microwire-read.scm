"Vantorel file V2"
1
1000
9
"microwire-read.scm"
#TRUE#
#TRUE#
#TRUE#
#TRUE#
"x100000000"
"Dump1"
"Dump1"
"Stop"
"x100000010"
"Dump2"
"Dump2"
"Stop"
#TRUE#
"10 = READ, 000000 = address, last 0 skips the 0 the chip sends before its data; Go 1 word 0 to Dump1, Go 2 word 1 to Dump2"
