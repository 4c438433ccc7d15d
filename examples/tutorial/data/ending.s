// The ending: a last line, then the music and the picture fade out, and a
// reset takes the player back to the title ("@@reset", then "@@top").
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
\fdo,2000,2,$ff000000,0
\wait,2500
\scp,sys
\r
