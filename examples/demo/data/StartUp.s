; Vel demo: music fades in, a character breathes and blinks; the background colour
; changes with each click, or after two seconds.
@@reset
\scp,eff
\bg,3368601
@@top
\scp,snd[0]
\l,"bgm\theme.ogg"
\v,0,0
\p,1
\v,255,2000
\var,img,chara
\scp,chara
\l,"chara\chara.b"
\p,272,160,10,0
\e
\scp,eff
\gvar,int,clicks
@@loop
\clk,2000
\cal,clicks=clicks+1
\bg,10040166
\clk,2000
\cal,clicks=clicks+1
\bg,3368601
\go,"@@loop"
