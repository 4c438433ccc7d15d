; Vel demo: the ending, read into StartUp.s after the line of the place
; chosen. A click reads on to the day's last line; a click after it fades the
; scene out to black.
\clk
\scp,win
\cc
\ac,""
\t,"[s,24,24][pi,0,12]こうして、町での一日が始まった。"
\msg
\lg
\clk
\scp,eff
\fdo,1500,2,$ff000000,0
