; Vel demo: the routines of StartUp.s, read in after its ending, which resets
; the game, so the script never runs into them.
; "@@speaker": the heroine speaks: the name plate shows the name the player
; gave her, and the window's speaker ("\ac"), which heads the line in the
; backlog, is that name too.
@@speaker
\scp,plate
\cc
\t,"[spd,0][s,20,20][c,$ffffe080]"+heroine
\e
\scp,win
\cc
\ac,heroine
\ret
; "@@narrator": a line nobody speaks: no name plate, no speaker.
@@narrator
\scp,plate
\d
\scp,win
\cc
\ac,""
\ret
; "@@clickwait": a finished line waits for its click with the window's
; blinking marker (its motion "*Wait").
@@clickwait
\scp,win
\m,"*Wait"
\clk
\m,"*OffScroll"
\ret
; The engine runs these after a save on the save screen ("*OnSave") and a
; quick save ("*OnQuickSave"): a notice at the top right, which shows for a
; second and fades out by itself (its animation "ui\notice.b").
@@OnSave
\scp,notice
\cc
\t,"[spd,0][s,16,16]セーブしました"
\d
\e
\ret
@@OnQuickSave
\scp,notice
\cc
\t,"[spd,0][s,16,16]クイックセーブしました"
\d
\e
\ret
