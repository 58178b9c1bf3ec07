# Run by ctest: draws the gallery with and without a turn of the board. --yaw 0 --pitch 0 draw
# the same picture as no option at all, a turn or a tilt draws another one, and angles that the
# gallery cannot use are refused before anything is drawn.
#   cmake -DGALLERY=<korvelan2-gallery> -DOUT=<scratch folder> -P gallery_turn.cmake
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

function(draw name)
  execute_process(COMMAND ${GALLERY} ${OUT}/${name}.png 320 240 ${ARGN} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "korvelan2-gallery ${ARGN}: exit ${result}")
  endif()
endfunction()

function(expect_same_picture a b)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${a}.png ${OUT}/${b}.png
                  RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${a}.png and ${b}.png differ")
  endif()
endfunction()

function(expect_other_picture a b)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${a}.png ${OUT}/${b}.png
                  RESULT_VARIABLE differ)
  if(differ EQUAL 0)
    message(FATAL_ERROR "${a}.png and ${b}.png are the same picture")
  endif()
endfunction()

draw(plain)
draw(zero --yaw 0 --pitch 0)
draw(turned --yaw 180)
draw(tilted --pitch 30)
draw(set2 --model 2 --yaw -90 --pitch -45)
expect_same_picture(plain zero)
expect_other_picture(plain turned)
expect_other_picture(plain tilted)

foreach(refused "--yaw;abc" "--yaw;12x" "--yaw;1e999" "--yaw;nan" "--yaw;361" "--pitch;45.5"
                "--pitch;-46" "--yaw")
  execute_process(COMMAND ${GALLERY} ${OUT}/refused.png 320 240 ${refused}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(result EQUAL 0 OR EXISTS ${OUT}/refused.png)
    message(FATAL_ERROR "korvelan2-gallery accepted ${refused}")
  endif()
endforeach()
file(REMOVE_RECURSE ${OUT})
