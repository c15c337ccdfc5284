# Copies the UI font from the system into the build's assets (not committed).
file(MAKE_DIRECTORY ${OUT})
foreach(candidate
    /usr/share/fonts/opentype/inter/Inter-Regular.otf
    /usr/share/fonts/truetype/inter/Inter-Regular.ttf
    /usr/share/fonts/opentype/inter/Inter-SemiBold.otf
    /usr/share/fonts/opentype/inter/Inter-Bold.otf
    /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
  if(EXISTS ${candidate})
    get_filename_component(n ${candidate} NAME)
    if(NOT EXISTS ${OUT}/${n})
      file(COPY ${candidate} DESTINATION ${OUT})
    endif()
  endif()
endforeach()
