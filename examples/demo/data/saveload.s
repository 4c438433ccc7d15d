; Vel demo: the save and load keys, read into "@@top" of StartUp.s. S opens
; the save screen, L the load screen, F5 quick saves and F9 opens the quick
; load list. After a save on the save screen or a quick save the engine runs
; "@@OnSave" or "@@OnQuickSave" (in "lines.s"), which show a short notice.
\scp,keys
\a,65619,"","save",0
\a,65612,"","load",0
\a,65652,"","quicksave",0
\a,65656,"","quickload",0
