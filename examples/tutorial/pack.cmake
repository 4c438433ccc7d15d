# Makes the tutorial's game folder (build/tutorial) the way docs/tutorial.md
# tells a game maker to: every file of data/ converted from UTF-8 to Shift-JIS
# (as the engine reads its texts); the pictures, which a maker would draw,
# painted by veltutorial; the buttons, the message window and the save slots
# made from them by velskin; the music made by velmusic; then all of it packed
# into GameData by velpack. The player's settings start as the shipped defaults.
#   cmake -DSOURCE=<examples/tutorial> -DOUTPUT=<build/tutorial> -DVELPACK=<velpack> -DVELSKIN=<velskin>
#         -DVELMUSIC=<velmusic> -DVELTUTORIAL=<veltutorial> -P pack.cmake
set(stage ${OUTPUT}-stage)
set(art ${OUTPUT}-art)
file(REMOVE_RECURSE ${stage} ${art})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "failed: ${ARGN}")
  endif()
endfunction()

file(GLOB_RECURSE files RELATIVE ${SOURCE}/data ${SOURCE}/data/*)
foreach(rel ${files})
  get_filename_component(dir ${stage}/${rel} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  run(iconv -f UTF-8 -t CP932 ${SOURCE}/data/${rel} OUTPUT_FILE ${stage}/${rel})
endforeach()

run(${VELTUTORIAL} ${art})
file(COPY ${art}/bg ${art}/rule DESTINATION ${stage})

run(${VELSKIN} button ${art}/ui/button-normal.png ${art}/ui/button-hover.png ${art}/ui/button-pressed.png
    ${stage}/ui/button.b --text 16,6,224,38)
run(${VELSKIN} window ${art}/ui/window.png ${stage}/ui/window.b --text 20,14,580,120)
foreach(name save load close)
  run(${VELSKIN} button ${art}/ui/menu/${name}-normal.png ${art}/ui/menu/${name}-hover.png
      ${art}/ui/menu/${name}-pressed.png ${stage}/System/Menu/${name}.b)
endforeach()
run(${VELSKIN} button ${art}/ui/button-normal.png ${art}/ui/button-hover.png ${art}/ui/button-pressed.png
    ${stage}/System/FileSelect/slot.b --text 16,6,224,38)
run(${VELSKIN} button ${art}/ui/file/back-normal.png ${art}/ui/file/back-hover.png ${art}/ui/file/back-pressed.png
    ${stage}/System/FileSelect/back.b)
file(COPY ${art}/ui/file/save-title.png ${art}/ui/file/load-title.png ${art}/ui/file/nodata.png
     ${art}/ui/file/new.png DESTINATION ${stage}/System/FileSelect)

# velmusic also writes a voice line, which this game does not use.
run(${VELMUSIC} ${stage}/bgm/theme.ogg ${art}/voice.ogg)

file(MAKE_DIRECTORY ${OUTPUT}/GameData)
run(${VELPACK} ${stage} ${OUTPUT}/GameData 0)
configure_file(${SOURCE}/data/System/etc/Config.txt ${OUTPUT}/GameData/System/config.txt COPYONLY)
file(REMOVE_RECURSE ${stage} ${art})
