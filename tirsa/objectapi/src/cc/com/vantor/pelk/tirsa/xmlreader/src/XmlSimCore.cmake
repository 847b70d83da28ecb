# The generated schema library VantorTirsa4ApiXMLReader, and TirsaXmlSim's
# instance loader, run-time class definitions, scaffolding classes and
# session code. Included by the folder's CMakeLists.txt after TirsaXmlSim.

# VANTOR_Base and the schema's qualifier definitions, generated on top of
# the object layer's description by its own generator, into the build tree.
get_filename_component(XMLSIM_GEN_DIR ${XMLSIM_DIR}/../../../../../gen ABSOLUTE)
include(${XMLSIM_GEN_DIR}/TirsaModel.cmake)
file(RELATIVE_PATH xmlsim_gen_rel ${CMAKE_SOURCE_DIR} ${XMLSIM_GEN_DIR})
set(XMLSIM_GEN_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/${xmlsim_gen_rel}/xmlreader)
file(GLOB xmlsim_imported_model CONFIGURE_DEPENDS ${XMLSIM_GEN_DIR}/model/*.model)
file(GLOB xmlsim_model CONFIGURE_DEPENDS ${XMLSIM_GEN_DIR}/xmlreader/*.model)
qumo_model_classes(xmlsim_model_sources MODEL ${xmlsim_model}
                   IMPORT ${xmlsim_imported_model} MODULE ApiXMLReader
                   OUTPUT_DIR ${XMLSIM_GEN_INCLUDE_ROOT}/com/vantor/pelk/tirsa/api
                   COMMENT "Generating the simulated-array schema classes")
qumo_library(VantorTirsa4ApiXMLReader SOURCES ${xmlsim_model_sources}
             INCLUDES ${XMLSIM_GEN_INCLUDE_ROOT}
             LIBS VantorTirsa4Api VantorBexl4 dv_zedavu dv_platform)

set(XMLSIM_CORE_SOURCES
  ${XMLSIM_SRC_DIR}/XmlReaderLog.cpp
  ${XMLSIM_SRC_DIR}/XMLInstanceParser.cpp
  ${XMLSIM_SRC_DIR}/XmlReaderClassDef.cpp
  ${XMLSIM_SRC_DIR}/XmlReaderScaffolding.cpp
  ${XMLSIM_SRC_DIR}/DSF_IndicationControl.cpp)
target_sources(TirsaXmlSim PRIVATE ${XMLSIM_CORE_SOURCES})

# The session, its store and its manager; they take over from the least
# session once that is gone.
if(NOT EXISTS ${XMLSIM_SRC_DIR}/XmlSimSession.cpp)
  foreach(unit Session SessionStore SessionManager SessionClasses SessionDelete SessionPdc
               SessionJobs SessionLookup SessionVolumes SessionViews SessionVolumeJobs
               SessionReplicaJobs SessionJobVolMirror SessionSynchronizations SessionPools CallStores Change
               JobClock Outbox SessionOutbox Placement StagedEnd)
    if(EXISTS ${XMLSIM_SRC_DIR}/${unit}.cpp)
      target_sources(TirsaXmlSim PRIVATE ${XMLSIM_SRC_DIR}/${unit}.cpp)
    endif()
  endforeach()
endif()

# The simulated instance, its value conversions and jobs, the method
# dispatcher with its table, and the method handlers, over the session's
# instance store: built with the session, which replaces the least one.
if(EXISTS ${XMLSIM_SRC_DIR}/Session.h AND NOT EXISTS ${XMLSIM_SRC_DIR}/XmlSimSession.cpp)
  foreach(unit
      Instance Convert Jobs Dispatch MethodTable
      # test methods
      FailOnDemand Triggers Interception
      # provisioning, pools, composites, settings, tier policies
      Provisioning PoolQueries CompositeElements StorageSettings TierPolicy
      # masking groups, views, controllers, hardware identifiers
      MaskingGroups Membership GroupDeletion MaskingViews ProtocolControllers HardwareIDs
      # replication
      ReplicationSupport ReplicationQueries SynchronizationAspects ElementReplicas ListReplicas
      ReplicationGroups GroupReplicas ReplicaSynchronization DefineStates
      ReplicationRelationships)
    target_sources(TirsaXmlSim PRIVATE ${XMLSIM_SRC_DIR}/Instance/${unit}.cpp)
  endforeach()
endif()

# The block statistics methods of the simulated instance.
if(EXISTS ${XMLSIM_SRC_DIR}/Session.h AND NOT EXISTS ${XMLSIM_SRC_DIR}/XmlSimSession.cpp)
  file(GLOB xmlsim_statistics_sources CONFIGURE_DEPENDS ${XMLSIM_SRC_DIR}/Instance/Statistics*.cpp)
  target_sources(TirsaXmlSim PRIVATE ${xmlsim_statistics_sources})
endif()

# The association service. Its units call the session and one another, and
# the library links with no undefined symbol, so they join the library
# together, once every one of them and the session are in the tree.
set(XMLSIM_ASSOC_DIR ${XMLSIM_DIR}/api/src/xmldataapi)
target_include_directories(TirsaXmlSim PUBLIC ${XMLSIM_ASSOC_DIR})
set(XMLSIM_ASSOC_SERVICE TRUE)
set(xmlsim_assoc_sources)
foreach(unit ModelHelpers AssociatorsA AssociatorsB AssociatorsGeneric Links MaskingLinks Randomize KeptAnswers
             References InstanceLists)
  if(EXISTS ${XMLSIM_ASSOC_DIR}/${unit}.cpp)
    list(APPEND xmlsim_assoc_sources ${XMLSIM_ASSOC_DIR}/${unit}.cpp)
  else()
    set(XMLSIM_ASSOC_SERVICE FALSE)
  endif()
endforeach()
if(NOT EXISTS ${XMLSIM_SRC_DIR}/Session.cpp OR EXISTS ${XMLSIM_SRC_DIR}/XmlSimSession.cpp)
  set(XMLSIM_ASSOC_SERVICE FALSE)
endif()
if(XMLSIM_ASSOC_SERVICE)
  target_sources(TirsaXmlSim PRIVATE ${xmlsim_assoc_sources})
endif()
