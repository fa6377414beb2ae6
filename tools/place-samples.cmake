# Copies each sample file into DEST unless a file of that name is there already.
foreach(file ${FILES})
  get_filename_component(name ${file} NAME)
  if(NOT EXISTS ${DEST}/${name})
    file(COPY ${file} DESTINATION ${DEST})
  endif()
endforeach()
