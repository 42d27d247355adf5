OziExplorer Track Point File Version 1.0
European 1950
Altitude is in Feet
Reserved 3
0,3,255,,x
2
47.5,8.25,1,1000
47.6,8.3
