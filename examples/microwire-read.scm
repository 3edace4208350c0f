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
"READ of the 93C46 (one more clock passes the dummy 0): Go 1 shows word 0 in Dump1, Go 2 word 1 in Dump2, high byte first"
