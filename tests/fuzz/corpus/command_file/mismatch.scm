"Vantorel file V2"
1
"x"
