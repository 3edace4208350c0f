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
"93C46 READ, last 0 skips dummy 0: Go 1 word 0 to Dump1, Go 2 word 1 to Dump2, high byte first"
