; Vel demo: the ending, read into StartUp.s after the line of the place
; chosen. A click reads on to the day's last line; a click after it fades the
; scene to black and the music to silence, and after a moment on black the
; game goes back to its start (a reset, as "タイトルに戻る" of the close
; question does).
\sub,@@clickwait
\sub,@@narrator
\scp,win
\t,"[s,24,24][pi,0,12]こうして、町での一日が始まった。"
\msg
\lg
\sub,@@clickwait
\scp,snd[0]
\v,0,1500
\scp,eff
\fdo,1500,2,$ff000000,0
\wait,2500
\scp,snd[0]
\s
\scp,sys
\r
