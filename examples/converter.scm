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
"Go 1 sets the D/A output to the slider; Go 2 shows input 0 as read one run earlier (128 first)"
