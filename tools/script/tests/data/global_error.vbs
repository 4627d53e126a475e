' Fails while the global code runs.
Dim y
y = 1
y = y / 0
