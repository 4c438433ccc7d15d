// Routines of the test game: story lines, score keeping and small helpers.

@@say
// One line of story: into the backlog, then wait for the reader.
\cal,lines = lines + 1
\scp,log
\o,speaker,ParamStr[0],voice,255,0
\clk
\ret

@@addScore
// ParamInt[0]: points, ParamStr[1]: why.
\cal,score = score + ParamInt[0]
\if,ParamCount >= 2
\cal,lastReason = ParamStr[1]
\fi
\ret

@@fact
// factResult := ParamInt[0]! computed recursively, one routine per level.
\var,int,n
\cal,n = ParamInt[0]
\if,n <= 1
\cal,factResult = 1
\else
\sub,@@fact,,n - 1
\cal,factResult = factResult * n
\fi
\ret

@@describe
// describeResult := the name padded to 8 bytes, a colon, the count in three digits.
\fmt,"%-8s",ParamStr[0],":%.3d",ParamInt[1]
\cal,describeResult = ResultStr[0]
\ret

@@tick
// Event of a stop: runs once a frame while the stop lasts.
\cal,ticks = ticks + 1
\ret

@@countWords
// wordCount := the number of words of ParamStr[0], separated by blanks.
\bspl,{/\s+/},ParamStr[0]
\cal,wordCount = ResultInt[0]
\ret
