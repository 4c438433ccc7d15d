// The story: the player is on the shore at dusk. Aki, the lighthouse keeper,
// speaks in the message window; the player chooses where to keep watch, and
// the scene changes by a wipe or a cross-fade.
@@story
\scp,sys
\lk,0
\scp,eff
\fdo,500,2,$ff000000,0
\wait,500
\del,title,start,quit
\scp,bg
\l,"bg\dusk.png"
\var,msg,win
\scp,win
\l,"ui\window.b"
\p,20,340,100,0
\ts,20,14,580,120
\e
\scp,eff
\fdi,1000,2,0,0
\wait,1000
\scp,win
\ac,"Aki"
\t,"[s,24,24][c,$ffffe080]Aki[c][n]You made it! I light the lamp at sunset,[n]and tonight the fog is coming in."
\msg
\clk
\lg
\cc
\ac,""
\t,"[s,24,24]Somewhere out at sea,[n]a ship is on its way home."
\msg
\clk
\lg
\cc
\ac,"Aki"
\t,"[s,24,24][c,$ffffe080]Aki[c][n]Will you keep watch with me?"
\msg
\lg
\var,btn,climb
\scp,climb
\l,"ui\button.b"
\p,200,110,200,0
\ts,16,6,224,38
\t,"[s,20,20][pc,Climb to the lamp]"
\ui,1
\e
\var,btn,stay
\scp,stay
\l,"ui\button.b"
\p,200,166,200,0
\ts,16,6,224,38
\t,"[s,20,20][pc,Wait on the shore]"
\ui,2
\e
\btn
\gvar,int,route
\cal,route=ResultBtnInt[0]
\del,climb,stay
\scp,win
\cc
\scp,eff
\c,1
\if,route==1
\scp,bg
\l,"bg\lamp.png"
\scp,eff
\fdi,1500,0,"rule\wipe.png"
\else
\scp,bg
\l,"bg\night.png"
\scp,eff
\fdi,1500,0
\fi
\wait,1500
\scp,win
\ac,"Aki"
\if,route==1
\t,"[s,24,24][c,$ffffe080]Aki[c][n]Up here the lamp turns all night.[n]Its light reaches far past the fog."
\else
\t,"[s,24,24][c,$ffffe080]Aki[c][n]From the shore you can watch the beam[n]sweep across the waves."
\fi
\msg
\clk
\lg
