' Rnd(0) before any other call gives the generator's starting value.
WScript.Echo Rnd(0) ' expect: 0.01953125
