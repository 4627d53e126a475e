// Unbalanced parenthesis below.
var a = 1;
var b = (a + ;
