// The Lighthouse: the game that docs/tutorial.md builds step by step.
//
// The engine starts the game at "@@reset", and again at every reset (the
// ending's, or "back to the title" when the player closes the window); it goes
// on into "@@top". A reset keeps every object and variable the scripts made,
// so "@@reset" deletes them all before "@@top" makes them again.
@@reset
\del,keys,bg,title,start,quit,win,climb,stay,route,credits
\scp,eff
\bg,0
@@top
// Nothing reacts to the player until keys are bound: a left click or Return
// reads on, a right click or Escape opens the system menu.
\var,skey,keys
\scp,keys
\a,65537,"","click",0
\a,13,"","click",0
\a,65538,"","menu",0
\a,27,"","menu",0
@@@title.s
@@@story.s
@@@ending.s
