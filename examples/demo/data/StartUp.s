; Vel demo: the first scene. Music fades in over the town at dawn, a
; character breathes and blinks, she speaks a voiced line in the message window
; and the player chooses where to go. A left click or Return advances the text;
; the arrow keys move the pointer to a choice, which Return picks.
; A right click or Escape opens the system menu, whose backlog shows the lines read
; and replays their voices.
; A reset (as at the start) runs "@@reset" and goes on into "@@top": it first
; deletes what an earlier run left, so the scene starts afresh.
; The scene fades in from black, morning comes by a wipe after the first line,
; going to the sea cross-fades back to the dawn and the hill fades through white.
; The wipe and the cross-fade start from the scene below the window (priority
; 50): the window and its new line stay above them, so the window answers the
; click that ends the first line at once, and the question and its buttons do
; not fade over the new scene.
; The camera slides the scene in as it opens and shakes at the choice; going
; to the sea, the shake dies away before the cross-fade freezes the scene, so
; the frozen scene and the live one blend in one place; the
; backgrounds reach 32 pixels past every edge of the screen, so neither move
; uncovers them. The buttons' labels come from the data file
; "text\choices.txt". The game opens with its movie, full screen, which a
; click skips; then the player names the heroine ("name.s") and the scene
; begins. The name plate above the window shows who speaks; the speaker's name
; ("\ac") heads her line in the backlog, so the line itself does not repeat
; it. A finished line shows the window's wait marker until its click
; ("@@clickwait" in "lines.s"). After the choice's line the day ends
; ("ending.s") and the game goes back to its start.
@@reset
\del,keys,bg,chara,win,plate,notice,sea,hill,choice
\del,labels,seaLabel,hillLabel,heroine
\scp,eff
\bg,0
@@top
\var,skey,keys
\scp,keys
\a,65537,"","click",0
\a,13,"","click",0
\a,65538,"","menu",0
\a,27,"","menu",0
\a,37,"","selectleft",0
\a,38,"","selectup",0
\a,39,"","selectright",0
\a,40,"","selectdown",0
@@@saveload.s
\scp,show
\l,"opening.mkv"
\ss,640,480
\p
@@opening
\clk,100
\if,ResultClkInt[0]==0
\?p
\if,ResultInt[0]==2
\go,"@@opening"
\fi
\fi
\i
\sub,"@@name","name.s"
\gvar,msg,notice
\scp,notice
\l,"ui\notice.b"
\p,404,16,1100,0
\ts,12,6,208,30
\scp,sys
\lk,0
\scp,snd[0]
\l,"bgm\theme.ogg"
\v,0,0
\p,1
\v,255,2000
\var,img,bg
\scp,bg
\l,"bg\dawn.png"
\p,-32,-32,0,0
\e
\scp,cam
\mm,3
\p,-32,0,0
\var,img,chara
\scp,chara
\l,"chara\chara.b"
\p,210,130,10,0
\e
\gvar,msg,win
\scp,win
\l,"ui\window.b"
\p,20,340,100,0
\ts,20,14,580,120
\sc,1
\e
\gvar,msg,plate
\scp,plate
\l,"ui\nameplate.b"
\p,28,306,101,0
\ts,12,4,172,28
\scp,eff
\fdo,0,2,$ff000000,0
\fdi,1000,2,0,0
\scp,win
\wait,600
\scp,cam
\p,0,0,1500
\sub,@@speaker
\scp,win
\wf,"voice\mina01.ogg"
\t,"[s,24,24][pi,0,12][rp,0,-12]「ようこそ、[rb,夜明,よあ]けの町へ。」[w,600]ゆっくりしていってね。"
\msg
\sub,@@clickwait
\lg
\scp,eff
\c,1,50
\scp,bg
\l,"bg\morning.png"
\scp,eff
\fdi,800,1,"rule\wipe.png"
\sub,@@narrator
\scp,win
\wf,""
\t,"[s,24,24][pi,0,12]どこへ行ってみる？"
\msg
\lg
\var,file,labels
\scp,labels
\l,"text\choices.txt"
\gvar,str,seaLabel,hillLabel
\g,"sea"
\cal,seaLabel=ResultStr[0]
\g,"hill"
\cal,hillLabel=ResultStr[0]
\var,btn,sea
\scp,sea
\l,"ui\button.b"
\p,200,50,200,0
\ts,16,6,224,38
\t,"[s,24,24]"+seaLabel
\sp,120,24
\ui,1
\e
\var,btn,hill
\scp,hill
\l,"ui\button.b"
\p,200,106,200,0
\ts,16,6,224,38
\t,"[s,24,24]"+hillLabel
\sp,120,24
\ui,2
\e
\btn
\gvar,int,choice
\cal,choice=ResultBtnInt[0]
\scp,cam
\mm,6
\p,0,0,500
\scp,sea
\d
\scp,hill
\d
\sub,@@speaker
\if,choice==1
\wait,500
\scp,eff
\c,1,50
\scp,bg
\l,"bg\dawn.png"
\scp,eff
\fdi,600,0,"",50
\scp,win
\t,"[s,24,24][pi,0,12]「海ね。風が気持ちいいよ。」"
\else
\scp,eff
\fdo,300,2,$ffffffff,0
\wait,400
\fdi,300,2,$00ffffff,0
\scp,win
\t,"[s,24,24][pi,0,12]「丘の上から町が見えるよ。」"
\fi
\msg
\lg
@@@ending.s
@@@lines.s
