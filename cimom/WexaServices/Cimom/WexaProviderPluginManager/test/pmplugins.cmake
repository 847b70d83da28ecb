# Provider plug-ins for the provider manager's tests, one per provider name,
# and the controlling provider "TirsaProvider" that native providers can be
# handed to.
set(PM_SRC ${CMAKE_CURRENT_LIST_DIR}/TestPmProvider.cpp)
set(PM_PLUGINS pmalpha pmbeta pmgamma pmdelta pmpersist pmnoentry pmnull pmcontrol)
foreach(t ${PM_PLUGINS})
  qumo_plugin(${t} SOURCES ${PM_SRC} LIBS WexaUtilities)
endforeach()
function(pm_names target name)
  target_compile_definitions(${target} PRIVATE PM_NAME="${name}" PM_ENTRY=getWexa${name}
                             PM_DELETE=deleteWexa${name} ${ARGN})
endfunction()
pm_names(pmalpha PmAlpha)
pm_names(pmbeta PmBeta)
pm_names(pmgamma PmGamma)
pm_names(pmdelta PmDelta)
pm_names(pmpersist PersistenceProvider)
pm_names(pmnoentry PmNoEntry PM_NO_ENTRY)
pm_names(pmnull PmNull PM_ENTRY_RETURNS_NULL)
pm_names(pmcontrol TirsaProvider PM_CONTROLLING)
# Tests copy the plug-ins into their own directories under the names the
# registrations give.
file(GLOB pm_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*Test.cpp)
foreach(src ${pm_tests})
  get_filename_component(name ${src} NAME_WE)
  if(TARGET wxn_${name})
    add_dependencies(wxn_${name} ${PM_PLUGINS})
    target_compile_definitions(wxn_${name} PRIVATE PM_PLUGIN_DIR="$<TARGET_FILE_DIR:pmalpha>")
  endif()
endforeach()
