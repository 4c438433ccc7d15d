; Vel demo: the background colour changes with each click, or after two seconds.
@@reset
\scp,eff
\bg,3368601
@@top
\gvar,int,clicks
@@loop
\clk,2000
\cal,clicks=clicks+1
\bg,10040166
\clk,2000
\cal,clicks=clicks+1
\bg,3368601
\go,"@@loop"
