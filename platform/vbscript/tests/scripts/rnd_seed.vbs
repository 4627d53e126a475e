' Randomize with a seed mixes the seed's high 32 bits into the generator, so
' seeded sequences repeat; Rnd with a negative argument restarts from it.
Randomize 1
WScript.Echo Rnd, Rnd ' expect: 0.7648737 0.1054455
WScript.Echo Rnd(-1), Rnd(-1) = Rnd(-1) ' expect: 0.224007 True
