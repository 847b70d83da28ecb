# The seconds that the longest tests take, as CTest's COST of each, so that
# a build tree without measured times of its own (a fresh clone, as in CI)
# starts them first instead of ending its run on them. Times that CTest
# measured in the tree (Testing/Temporary/CTestCostData.txt) take their
# place. Only the order matters: a rough figure is enough, and a test that
# is not named here starts after these, in CTest's own order. The figures
# are those of a clean two-processor run (every test taking 8 s or more):
# a long test left out starts last and runs on alone at the end.
set(QUMO_TEST_COSTS
  "cimom_smis_SmisBenchSubscribedTest.SmisBenchSubscribed=550"
  "xmlsim_EndToEndTest.Processes/SimArrayRecords=284"
  "xmlsim_EndToEndTest.Ways/SimArrayFailedWrites.ACallThatCannotBeStoredLeavesTheWholeArrayAsItWasAfterARestartToo/OutOfProcessFullDiskKilled=282"
  "xmlsim_EndToEndTest.Ways/SimArrayFailedWrites.ACallThatCannotBeStoredLeavesTheWholeArrayAsItWasAfterARestartToo/InProcessReadOnlyCacheKilled=255"
  "xmlsim_EndToEndTest.Ways/SimArrayFailedWrites.ACallThatCannotBeStoredLeavesTheWholeArrayAsItWasAfterARestartToo/InProcessReadOnlyCacheStopped=244"
  "xmlsim_EndToEndTest.Ways/SimArrayFailedWrites.ACallThatCannotBeStoredLeavesTheWholeArrayAsItWasAfterARestartToo/InProcessFullDiskKilled=243"
  "xmlsim_EndToEndTest.Ways/SimArrayFailedWrites.ACallThatCannotBeStoredLeavesTheWholeArrayAsItWasAfterARestartToo/InProcessFullDiskStopped=240"
  "xmlsim_EndToEndTest.Processes/SimArrayTwoClients=226"
  "xmlsim_EndToEndTest.OutOfProcess/SimArrayWhole=206"
  "xmlsim_EndToEndTest.SimArrayCacheWrites=197"
  "xmlsim_LsmcliEndToEndTest.OutOfProcess/SimArrayPluginTest.PassesOnTheShippedArray/0=188"
  "setupweb_browser_kesto_security=185"
  "xmlsim_LsmcliEndToEndTest.OutOfProcess/SimArrayPluginTest.MasksAndUnmasksToAnAccessGroupMadeFirst/0=173"
  "xmlsim_EndToEndTest.Processes/SimArraySynchronizationEnds=172"
  "setupweb_AdminAccessEndToEndTest.AdminAccessEndToEnd=169"
  "setupweb_browser_legacy_security=159"
  "xmlsim_LsmcliEndToEndTest.InProcess/SimArrayPluginTest.PassesOnTheShippedArray/0=159"
  "xmlsim_LsmcliEndToEndTest.InProcess/SimArrayPluginTest.MasksAndUnmasksToAnAccessGroupMadeFirst/0=154"
  "xmlsim_EndToEndTest.Processes/SimArrayCapacity=153"
  "cimom_LoginThrottleEndToEndTest.LoginThrottleEndToEnd=144"
  "xmlsim_EndToEndTest.InProcess/SimArrayWhole=127"
  "cimom_QumoShippedConfigTest.QumoShippedConfig=119"
  "cimom_smis_SmisSimArrayStopEndToEndTest.Processes/SmisSimArrayStop=118"
  "xmlsim_ShippedListingsTest.Modes/ShippedListings=116"
  "xmlsim_EndToEndTest.SimArrayJobCrash=114"
  "xmlsim_EndToEndTest.Processes/SimArrayFailedCalls=113"
  "xmlsim_EndToEndTest.Ways/SimArrayScenario.FromTheListOfPoolsToTheDeletionOfAReplica/CimXmlHostKilled=104"
  "xmlsim_EndToEndTest.SimArrayConcurrency=96"
  "xmlsim_EndToEndTest.Processes/SimArrayKept=89"
  "xmlsim_LsmcliEndToEndTest.InProcess/SimArrayLsmcli.AnAdministratorsDayOutlivesARestart/0=89"
  "cimom_smis_SmisEndToEndTest.SmisEndToEnd=87"
  "tirsaprov_TirsaEndToEndTest.TirsaEndToEnd=76"
  "cimom_smis_SmisSimArrayStopEndToEndTest.Processes/SmisSimArrayOrder=345"
  "xmlsim_EndToEndTest.SimArrayDamagedJournal=72"
  "xmlsim_LsmcliEndToEndTest.InProcess/SimArrayLsmcli.GivesANewHostAccessToAVolume/0=65"
  "setupweb_CIMOMSetupStorageEndToEndTest.CIMOMSetupStorageEndToEnd=60"
  "xmlsim_EndToEndTest.Ways/SimArrayScenario.FromTheListOfPoolsToTheDeletionOfAReplica/CimXmlOutOfProcess=58"
  "wxn_ShutdownSchedulerTest.WxnWatchdog=57"
  "xmlsim_LsmcliEndToEndTest.OutOfProcess/SimArrayLsmcli.GivesANewHostAccessToAVolume/0=57"
  "xmlsim_LsmcliEndToEndTest.OutOfProcess/SimArrayLsmcli.AnAdministratorsDayOutlivesARestart/0=54"
  "cimom_smis_SmisSimArrayStopEndToEndTest.Processes/SmisSimArrayShare=53"
  "cimom_smis_SmisSimArrayStopEndToEndTest.Processes/SmisSimArrayHost=25"
  "xmlsim_LsmcliEndToEndTest.OutOfProcess/SimArrayLsmcli.ManagesVolumesFromCreationToDeletion/0=53"
  "cimom_QumoStartupStopEndToEndTest.QumoStartupStopEndToEnd=52"
  "setupweb_browser_access_kesto_security=52"
  "xmlsim_EndToEndTest.Processes/SimArrayReaders=50"
  "xmlsim_EndToEndTest.Processes/SimArrayUnclosedJournal=50"
  "xmlsim_EndToEndTest.Processes/SimArrayCallersWait=49"
  "setupweb_browser_access_legacy_security=48"
  "indsub_IsdEndToEndTest.IsdEndToEnd=47"
  "tirsaprov_TirsaKillTest.TirsaKillWithRestart=47"
  "kesto_AccessDenialsEndToEndTest.AccessDenialsEndToEnd=45"
  "xmlsim_EndToEndTest.Processes/SimArrayVolumeNames=45"
  "xmlsim_EndToEndTest.SimArrayMaskingConcurrency=45"
  "xmlsim_LsmcliEndToEndTest.OutOfProcess/SimArrayLsmcli.MasksAVolumeToAnAccessGroup/0=45"
  "xmlsim_EndToEndTest.OutOfProcess/SimArrayServed=44"
  "cxa_CIMXMLEndToEndTest.CIMXMLEndToEnd=43"
  "setupweb_SetupWebEndToEndTest.SetupWebEndToEnd=43"
  "xmlsim_EndToEndTest.Ways/SimArrayScenario.FromTheListOfPoolsToTheDeletionOfAReplica/CimXml=42"
  "kesto_AccountSessionsEndToEndTest.AccountSessionsEndToEnd=41"
  "xmlsim_LsmcliEndToEndTest.InProcess/SimArrayLsmcli.ManagesVolumesFromCreationToDeletion/0=41"
  "xmlsim_LsmcliEndToEndTest.OutOfProcess/SimArrayLsmcli.ListsTheArrayAsItHoldsIt/0=40"
  "setupweb_SetupSiteEndToEndTest.SetupSiteEndToEnd=39"
  "xmlsim_EndToEndTest.SimArrayPersistence=39"
  "setupweb_CIMOMSetupCertificateEndToEndTest.CertificateEndToEnd=36"
  "xmlsim_EndToEndTest.Processes/SimArrayPendingDeletion=36"
  "tavra_TavraEndToEndTest.TavraFeedEndToEnd=35"
  "wsme2e_WSManEndToEndTest.WSManEndToEnd=35"
  "wsme2e_WSManShippedEndToEndTest.WSManShipped=35"
  "xmlsim_LsmcliEndToEndTest.InProcess/SimArrayLsmcli.MasksAVolumeToAnAccessGroup/0=35"
  "xmlsim_EndToEndTest.Ways/SimArrayScenario.FromTheListOfPoolsToTheDeletionOfAReplica/Rest=31"
  "tavra_TavraEndToEndTest.TavraInstanceEndToEnd=30"
  "xmlsim_EndToEndTest.Processes/SimArrayNamesTaken=30"
  "xmlsim_MaskingGroupsTest.Masking=30"
  "oopp_OoppProcessTest.Told/OoppProcessEnding=29"
  "setupweb_SetupWebEndToEndTest.SetupAndSupportSitesEndToEnd=29"
  "kesto_KestoEndToEndTest.KestoEndToEnd=28"
  "oh_CQumoOperationHandlerWatchdogTest.CQumoOperationHandlerWatchdog=28"
  "tirsa_RegistryTest.RegistryTest=28"
  "xmlsim_EndToEndTest.SimArrayCrash=28"
  "xmlsim_EndToEndTest.InProcess/SimArrayServed=27"
  "oopp_OoppControllerTest.OoppController=26"
  "oopp_OoppProcessTest.OoppProcessOperations=26"
  "xmlsim_LsmcliEndToEndTest.InProcess/SimArrayLsmcli.ListsTheArrayAsItHoldsIt/0=26"
  "tirsaprov_TirsaIndicationEndToEndTest.TirsaIndicationEndToEnd=25"
  "xmlsim_EndToEndTest.Ways/SimArrayScenario.FromTheListOfPoolsToTheDeletionOfAReplica/WsMan=24"
  "xmlsim_EndToEndTest.SimArrayMaskingCrash=23"
  "xmlsim_ShippedDeletionsTest.Ends/ShippedDeletions=23"
  "cimom_QumoShippedReferencesEndToEndTest.QumoShippedReferences=22"
  "oopp_OoppProcessTest.OoppProcessQuickKills=21"
  "xmlsim_ProvisioningTest.Provisioning=21"
  "setupweb_browser_harness=20"
  "tavra_TavraEndToEndTest.TavraWriteEndToEnd=20"
  "wst_WSTrustEndToEndTest.WSTrustEndToEnd=20"
  "xmlsim_EndToEndTest.SimArrayMaskingPersistence=20"
  "xmlsim_LsmcliEndToEndTest.OutOfProcess/SimArrayLsmcli.PywbemReadsAnswersInTheirDeclaredType/0=20"
  "xmlsim_ShippedAssociationsTest.ShippedAssociations=20"
  "kesto_KestoPasswordEndToEndTest.KestoPasswordEndToEnd=19"
  "setupweb_AdminAccessEndToEndTest.AccountNamesEndToEnd=19"
  "tirsa_provider_SessionCacheTest.CacheCrash=19"
  "kesto_KestoLdapTest.KestoLdapTest=18"
  "kesto_KestoOSLoginEndToEndTest.KestoOSLoginEndToEnd=18"
  "oopp_OoppRequestTest.OoppAcceptor=18"
  "oopp_OoppRequestTest.OoppFaults=18"
  "setupweb_QumoConfigSecurityEndToEndTest.QumoConfigSecurityEndToEnd=18"
  "xmlsim_EndToEndTest.SimArrayCapacityRestart=18"
  "xmlsim_EndToEndTest.SimArrayProvisioning=18"
  "cimom_LoginGuessingEndToEndTest.LoginGuessingEndToEnd=17"
  "cxa_CIMXMLPulledEndToEndTest.CIMXMLPulledEndToEnd=17"
  "xmlsim_EndToEndTest.SimArrayValueText=17"
  "cxa_CIMXMLLargeAnswerEndToEndTest.CIMXMLLargeAnswerEndToEnd=16"
  "wxn_WXNHTTPServerTest.WxnHttpServer=16"
  "xmlsim_EndToEndTest.SimArrayStartTest=16"
  "xmlsim_EndToEndTest.SimArrayVolumeIndications=16"
  "cimom_QumoSlowClientsEndToEndTest.QumoSlowClientsEndToEnd=15"
  "cxa_CIMIndicationDeliveryServiceTest.IndicationDelivery=15"
  "kesto_AccountNamesEndToEndTest.AccountNamesEndToEnd=15"
  "legacy_LegacyEndToEndTest.LegacyEndToEnd=15"
  "wxn_ClientIndicationsEndToEndTest.ClientIndicationsEndToEnd=15"
  "xmlsim_EndToEndTest.SimArrayValueTextOutOfProcess=15"
  "setupweb_browser_links_kesto_security=14"
  "cimom_QumoShippedIntrinsicParametersEndToEndTest.QumoShippedIntrinsicParameters=14"
  "tavra_TavraLargeFeedEndToEndTest.TavraLargeFeedEndToEnd=14"
  "fuzz_negotiate_token.RunsInBoundedMemory=13"
  "kesto_KestoUserCertificateTest.KestoUserCertificateTest=13"
  "setupweb_AdminAccessEndToEndTest.SecurityChangesEndToEnd=13"
  "setupweb_browser_links_legacy_security=13"
  "wxn_FileTransactionTest.WxnMultiFileTransaction=13"
  "xmlsim_EndToEndTest.SimArrayFarlight=13"
  "xmlsim_EndToEndTest.SimArrayFarlightPaths=13"
  "xmlsim_EndToEndTest.SimArrayMasking=13"
  "xmlsim_EndToEndTest.SimArrayMaskingFailOnDemand=13"
  "cimom_QumoStartRequestsEndToEndTest.QumoStartRequestsEndToEnd=12"
  "kesto_KestoLdapEndToEndTest.KestoLdapEndToEnd=12"
  "platform_ShutdownTest.ShutdownProcess=12"
  "setupweb_QumoConfigSettingsEndToEndTest.AdminSettingsEndToEnd=12"
  "tavra_TavraEndToEndTest.TavraEndToEnd=12"
  "tirsa_RegistryTest.TestProviderTest=12"
  "xmlsim_EndToEndTest.OutOfProcess/SimArrayDiscovery=12"
  "xmlsim_EndToEndTest.SimArrayBadInput=12"
  "wxn_ServerTurnsTest.WxnServerTurns=12"
  "kesto_KestoUserManagerTest.KestoManagersTest=11"
  "legacy_CIndicationNotifierTest.LegacyNotifier=11"
  "setupweb_CIMOMDebugEndToEndTest.CIMOMDebugEndToEnd=11"
  "wxn_WexaTransactionInfoTest.WxnTransactionWatchdog=11"
  "xmlsim_LsmcliEndToEndTest.InProcess/SimArrayLsmcli.PywbemReadsAnswersInTheirDeclaredType/0=11"
  "zedavu_TimedQueueTest.TimedQueueTest=11"
  "cimom_LibrarySymbols.NoLibraryNeedsTheServer=10"
  "kesto_KestoServiceGetterTest.KestoServiceGetterTest=10"
  "oopp_OoppDrainTest.OoppDrainSending=10"
  "tirsa_provider_SessionCacheTest.CacheJournal=10"
  "tirsaprov_TirsaNativeSessionEndToEndTest.TirsaNativeSessionEndToEnd=10"
  "wxn_LoginThrottleTest.WxnLoginThrottleServer=10"
  "xmlsim_EndToEndTest.SimArrayGroupReplication=10"
  "xmlsim_VolumeTest.VolumeJobTest=10"
  "cxa_CIMXMLQueryEndToEndTest.CIMXMLQueryEndToEnd=9"
  "kesto_KestoMappingsTest.KestoMappingsTest=9"
  "oopp_OoppDrainProcessTest.OoppDrainProcess=9"
  "oopp_OoppOperationsTest.OoppOperations=9"
  "tirsa_filt_FilterTest.CqlFilterFactory=9"
  "tirsa_gen_generator=9"
  "wxn_AuthenticationHelperTest.WxnAuthenticationHelper=9"
  "wxn_CWexaIndicationServerTest.LoopbackListenerTest=9"
  "xmlsim_ReplicationGroupsTest.ReplicationGroups=9"
  "zedavu_FlowNegotiatedPeerTest.NegotiatedPeers=9"
  "oopp_OoppProcessTest.OoppProcessKill=8"
  "setupweb_QumoConfigSettingsEndToEndTest.AdminSettingsShippedEndToEnd=8"
  "tavra_AtomVisitorTest.AtomVisitorTest=8"
  "xmlsim_LoaderTest.XMLWrapperTest=8"
)

# The seconds a suite may take beyond what its case count and cost give:
# suites of one server of a large array, whose start and answers take
# several times their clean time with every processor loaded.
set(QUMO_TEST_TIMEOUTS
  "xmlsim_EndToEndTest.SimArrayCrash=900"
  "tirsaprov_TirsaKillTest.TirsaKillWithRestart=900"
  # Every instance and association of the array read three times: 76 s
  # clean, over 330 s out of process with both processors shared.
  "xmlsim_EndToEndTest.InProcess/SimArrayWhole=900"
  "xmlsim_EndToEndTest.OutOfProcess/SimArrayWhole=900"
  # One creation of 10,000 volumes and its 30,000 indications through one
  # listener, under the sanitizers: 595 s on two shared processors, over
  # 850 s with the machine's other processors oversubscribed too.
  "cimom_smis_SmisBenchSubscribedTest.SmisBenchSubscribed=1560"
  # Forty creations on a full store in and out of process, the whole array
  # read twice in each: 65 s clean.
  "xmlsim_EndToEndTest.Processes/SimArrayTwoClients=900"
  # Two large creations' 4,700 indications through a listener, in and out
  # of process: 134 s clean, 171 s for the in-process case alone on two
  # shared processors.
  "cimom_smis_SmisSimArrayStopEndToEndTest.Processes/SmisSimArrayOrder=900"
)

# qumo_test_timeout(<test> <var>): the test's own limit, or "" when it has none.
function(qumo_test_timeout test var)
  set(limit "")
  foreach(entry IN LISTS QUMO_TEST_TIMEOUTS)
    if(entry MATCHES "^([^=]+)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL test)
      set(limit ${CMAKE_MATCH_2})
      break()
    endif()
  endforeach()
  set(${var} "${limit}" PARENT_SCOPE)
endfunction()

# qumo_test_cost(<test> <var>): the test's COST, or "" when it is not named.
function(qumo_test_cost test var)
  set(cost "")
  foreach(entry IN LISTS QUMO_TEST_COSTS)
    if(entry MATCHES "^([^=]+)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL test)
      set(cost ${CMAKE_MATCH_2})
      break()
    endif()
  endforeach()
  set(${var} "${cost}" PARENT_SCOPE)
endfunction()
