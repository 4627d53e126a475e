// Only global code.
var x = 1;
x = x + 1;
