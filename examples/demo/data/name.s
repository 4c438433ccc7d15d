; Vel demo: before the scene the player names the heroine in the text input
; dialog. A cancelled dialog or an empty name keeps "ミナ"; the message window
; then shows the name the player chose.
@@name
\gvar,str,heroine
\cal,heroine="ミナ"
\scp,dlg
\i
\t,"ヒロインの名前"
\c,"ヒロインの名前を入力してください。"
\p,heroine
\l,8
\e
\if,ResultInt[0]==1
\if,ResultStr[0]!=""
\cal,heroine=ResultStr[0]
\fi
\fi
\ret
