// The ending: a last line, then the music and the picture fade out, the
// credits roll up the screen, and a reset takes the player back to the title
// ("@@reset", then "@@top").
@@ending
\scp,win
\cc
\ac,""
\t,"[s,24,24]Near dawn, a horn sounds from the harbour.[n]The ship is home.[n][n][pc,THE END]"
\msg
\clk
\lg
\scp,snd[0]
\v,0,2000
\scp,eff
\fdo,1000,2,$ff000000,0
\wait,1000
\scp,bg,win
\d
\var,msg,credits
\scp,credits
\ts,0,0,640,160
\p,0,480,10,0
\t,"[spd,0][s,32,32][pc,The Lighthouse][n][n][s,20,20][pc,A story by the Vel tutorial][n][pc,Thank you for playing]"
\e
\scp,eff
\fdi,0,2,0,0
\scp,cam
\mm,1
\p,0,340,4000
\wait,4000
\scp,eff
\fdo,1000,2,$ff000000,0
\wait,1500
\scp,sys
\r
