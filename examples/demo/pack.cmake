# Makes the demo's game folder: every source converted from UTF-8 to Shift-JIS
# (as the engine reads its texts), then packed into GameData by our pack tool.
# The music, the voice, the backgrounds with the rule picture of their wipe, the
# character, the message window, its name plate, the save notice and the
# buttons are made by our own tools at
# the same time, and so are the pictures of the system menu, the backlog, the
# save and load screens, the start-up menu's banner and the opening movie. The
# player's settings start as the game's shipped defaults; the gamepad's buttons
# click left, right and middle and the fourth presses Return.
#   cmake -DSOURCE=<examples/demo> -DOUTPUT=<build/demo> -DVELPACK=<velpack> -DVELMUSIC=<velmusic>
#         -DVELCHARA=<velchara> -DVELUI=<velui> -DVELSCENE=<velscene> -DVELFILE=<velfile>
#         -DVELBANNER=<velbanner> -DVELMOVIE=<velmovie> -P pack.cmake
set(stage ${OUTPUT}-stage)
file(REMOVE_RECURSE ${stage})
file(GLOB_RECURSE files RELATIVE ${SOURCE}/data ${SOURCE}/data/*)
foreach(rel ${files})
  get_filename_component(dir ${stage}/${rel} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND iconv -f UTF-8 -t CP932 ${SOURCE}/data/${rel}
                  OUTPUT_FILE ${stage}/${rel} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot convert ${rel} to Shift-JIS")
  endif()
endforeach()
file(MAKE_DIRECTORY ${stage}/bgm ${stage}/voice)
execute_process(COMMAND ${VELMUSIC} ${stage}/bgm/theme.ogg ${stage}/voice/mina01.ogg RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "velmusic failed")
endif()
file(MAKE_DIRECTORY ${stage}/bg ${stage}/rule)
execute_process(COMMAND ${VELSCENE} ${stage}/bg/dawn.png ${stage}/bg/morning.png ${stage}/rule/wipe.png
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "velscene failed")
endif()
file(MAKE_DIRECTORY ${stage}/chara)
execute_process(COMMAND ${VELCHARA} ${stage}/chara/chara.b RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "velchara failed")
endif()
file(MAKE_DIRECTORY ${stage}/ui ${stage}/System/Menu ${stage}/System/Log)
execute_process(COMMAND ${VELUI} ${stage}/ui ${stage}/System RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "velui failed")
endif()
file(MAKE_DIRECTORY ${stage}/System/FileSelect)
execute_process(COMMAND ${VELFILE} ${stage}/System/FileSelect RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "velfile failed")
endif()
file(MAKE_DIRECTORY ${stage}/System/Startup)
execute_process(COMMAND ${VELBANNER} ${stage}/System/Startup/Startup.b RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "velbanner failed")
endif()
file(MAKE_DIRECTORY ${OUTPUT}/GameData)
execute_process(COMMAND ${VELPACK} ${stage} ${OUTPUT}/GameData 0 RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "velpack failed")
endif()
# The opening movie is a loose file in the movie folder beside the packs.
file(MAKE_DIRECTORY ${OUTPUT}/GameData/movie)
execute_process(COMMAND ${VELMOVIE} ${OUTPUT}/GameData/movie/opening.mkv RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "velmovie failed")
endif()
configure_file(${SOURCE}/data/System/etc/Config.txt ${OUTPUT}/GameData/System/config.txt COPYONLY)
configure_file(${SOURCE}/config_pad.txt ${OUTPUT}/GameData/System/config_pad.txt COPYONLY)
file(COPY ${SOURCE}/demo_input.txt ${SOURCE}/screens_input.txt ${SOURCE}/tour_input.txt DESTINATION ${OUTPUT})
file(REMOVE_RECURSE ${stage})
