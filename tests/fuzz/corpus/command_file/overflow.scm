"Vantorel file V2"
300
