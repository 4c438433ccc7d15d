// A short test game as an author would write it: a prologue, an inventory, a
// quiz, a save point and an ending. "step" marks where the game stands.

@@top
\gvar,int,step,score,lines,ticks,loopSum,evens,factResult,wordCount
\gvar,int,answers[5],hp,hpMax,lockSeen,modeWhileLocked,modeAuto,finished
\gvar,str,hero,speaker,voice,greeting,lastReason,describeResult,summary,status,marked
\gvar,list,inventory
\var,int,i,j

// The first start of the game declares the system variables kept across games.
\vexs,"playCount"
\if,ResultInt[0] == 0
\svar,int,playCount,loaded
\svar,str,bestName
\fi
\cal,playCount = playCount + 1
\cal,step = 1

// Engine settings: everything but the menu unlocked, a smaller line budget.
\scp,sys
\lk,_lkMenu
\in
\out
\run,500
\n,"[rb,序章,じょしょう]　旅立ち"

// Text lines become calls of the story routine.
\scp,rep
\et,{\sub,@@say,,}

\case,playCount
\ans,1
\cal,greeting = "はじめまして"
\ans,2,3
\cal,greeting = "また会いましたね"
\else
\cal,greeting = "おかえりなさい"
\end

@@prologue
\cal,step = 10
\cal,speaker = "アリス",voice = "alice01.ogg"
ようこそ　旅の人
わたしはアリス。
\cal,speaker = "",voice = ""
長い旅が　始まろうとしていた。

@@inventory
\cal,step = 20
// The hero's name comes in half-width katakana from an old save.
\cal,hero = "ｱﾘｽ"
\zenc,hero
\cal,hero = ResultStr[0]
\len,hero
\if,ResultInt[0] != 3
\cal,step = -20
\fi
\div,"sword,shield,potion,map",",",0
\for,i = 0,i < ResultInt[0],i = i + 1
\cal,summary = summary + ResultStr[i]
\if,i < 3
\cal,summary = summary + "/"
\fi
\next
\rep,summary,"potion","elixir"
\cal,summary = ResultStr[0]
\pos,summary,"SHIELD"
\cal,j = ResultInt[0]
\copy,summary,j,6
\upc,ResultStr[0]
\cal,marked = ResultStr[0]
\sub,@@describe,,hero,4
\cal,summary = describeResult + " " + summary

@@loops
\cal,step = 25
\for,i = 0,i < 5,i = i + 1
\cal,answers[i] = i * i
\cal,loopSum = loopSum + answers[i]
\next
\for,i = 0,i < 10,i = i + 1
\if,i % 2 == 1
\cnt
\fi
\if,i >= 8
\brk
\fi
\cal,evens = evens + i
\next
\sub,@@fact,,5

@@locks
\cal,step = 30
\scp,sys
\lk,_lkMenu | _lkAuto
\?lk
\cal,lockSeen = ResultInt[0]
// The player tries auto mode here: it is locked.
\clk
\?p
\cal,modeWhileLocked = ResultInt[0]
\lk,_lkMenu
\cal,step = 31
// Now auto mode is allowed, and the wait ends by itself.
\clk
\?p
\cal,modeAuto = ResultInt[0]
\p,0

@@quiz
\cal,step = 40
\cal,speaker = "アリス",voice = ""
問題です。
\cal,status = "HP=30/50 MP=7/9"
\bmat,{m#HP=(\d+)/(\d+)#},status
\cal,hp = ResultStr[1],hpMax = ResultStr[2]
\if,hp * 100 / hpMax == 60
\sub,@@addScore,,10,"quiz"
\fi
\bsub,{s/(\d+)/<$1>/g},status
\cal,status = ResultStr[0]
\sub,@@countWords,,"one two  three"
\if,wordCount == 3
\sub,@@addScore,,32,"bonus"
\fi
\btra,{tr/a-z/A-Z/},lastReason
\cal,lastReason = ResultStr[0]
正解です！

@@waits
\cal,step = 50
\wait,100
\cal,step = 51
\clk,200
\cal,step = 52
\stop,@@tick,160
\cal,step = 53

@@savePoint
\cal,step = 60
\scp,dat
\s,"slot01.svd"
\if,loaded == 0
\cal,loaded = 1
\cal,score = 0,step = 61
\l,"slot01.svd"
\fi
\cal,step = 62
\gd,"slot01.svd"
\if,ResultStr[0] != "　旅立ち"
\cal,step = -62
\fi

@@systemData
\cal,step = 70
\cal,bestName = hero
\scp,sdat
\s,"SystemData.dat"
\i
\vexs,"bestName"
\if,ResultInt[0] != 0
\cal,step = -70
\fi
\l,"SystemData.dat"

@@ending
\cal,step = 80
\cal,speaker = "アリス",voice = "alice02.ogg"
また会いましょう。
\cal,finished = 1,step = 99
\scp,sys
\e
\btn

@@@lib.s
