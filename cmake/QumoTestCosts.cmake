# The seconds that the longest tests take, as CTest's COST of each, so that
# a build tree without measured times of its own (a fresh clone, as in CI)
# starts them first instead of ending its run on them. Times that CTest
# measured in the tree (Testing/Temporary/CTestCostData.txt) take their
# place. Only the order matters: a rough figure is enough, and a test that
# is not named here starts after these, in CTest's own order. The figures
# are those of a clean two-processor run (every test taking 8 s or more):
# a long test left out starts last and runs on alone at the end.
set(QUMO_TEST_COSTS
  "xmlsim_EndToEndTest.SimArrayCacheWrites=500"
  "cimom_smis_SmisBenchSubscribedTest.SmisBenchSubscribed=200"
  "setupweb_browser_kesto_security=238"
  "setupweb_browser_legacy_security=206"
  "xmlsim_EndToEndTest.SimArrayConcurrency=140"
  "xmlsim_EndToEndTest.SimArrayMaskingConcurrency=85"
  "xmlsim_EndToEndTest.Ways/SimArrayScenario.FromTheListOfPoolsToTheDeletionOfAReplica/CimXml=53"
  "xmlsim_EndToEndTest.Ways/SimArrayScenario.FromTheListOfPoolsToTheDeletionOfAReplica/WsMan=33"
  "xmlsim_EndToEndTest.Ways/SimArrayScenario.FromTheListOfPoolsToTheDeletionOfAReplica/Rest=37"
  "xmlsim_EndToEndTest.Ways/SimArrayScenario.FromTheListOfPoolsToTheDeletionOfAReplica/CimXmlOutOfProcess=73"
  "xmlsim_EndToEndTest.Ways/SimArrayScenario.FromTheListOfPoolsToTheDeletionOfAReplica/CimXmlHostKilled=140"
  "tirsa_RegistryTest.RegistryTest=121"
  "tirsaprov_TirsaEndToEndTest.TirsaEndToEnd=121"
  "cxa_CIMXMLEndToEndTest.CIMXMLEndToEnd=111"
  "xmlsim_EndToEndTest.SimArrayCrash=40"
  "xmlsim_EndToEndTest.SimArrayJobCrash=90"
  "xmlsim_EndToEndTest.Processes/SimArrayTwoClients=130"
  "xmlsim_EndToEndTest.Ways/SimArrayFailedWrites.ACallThatCannotBeStoredLeavesTheWholeArrayAsItWasAfterARestartToo/InProcessReadOnlyCacheKilled=135"
  "xmlsim_EndToEndTest.Ways/SimArrayFailedWrites.ACallThatCannotBeStoredLeavesTheWholeArrayAsItWasAfterARestartToo/InProcessReadOnlyCacheStopped=125"
  "xmlsim_EndToEndTest.Ways/SimArrayFailedWrites.ACallThatCannotBeStoredLeavesTheWholeArrayAsItWasAfterARestartToo/InProcessFullDiskStopped=120"
  "xmlsim_EndToEndTest.Ways/SimArrayFailedWrites.ACallThatCannotBeStoredLeavesTheWholeArrayAsItWasAfterARestartToo/InProcessFullDiskKilled=100"
  "xmlsim_EndToEndTest.Ways/SimArrayFailedWrites.ACallThatCannotBeStoredLeavesTheWholeArrayAsItWasAfterARestartToo/OutOfProcessFullDiskKilled=100"
  "xmlsim_EndToEndTest.SimArrayMaskingCrash=40"
  "xmlsim_EndToEndTest.SimArrayProtocols=10"
  "xmlsim_LsmcliEndToEndTest.InProcess/SimArrayPluginTest.PassesOnTheShippedArray/0=65"
  "xmlsim_LsmcliEndToEndTest.InProcess/SimArrayPluginTest.MasksAndUnmasksToAnAccessGroupMadeFirst/0=65"
  "xmlsim_LsmcliEndToEndTest.OutOfProcess/SimArrayPluginTest.PassesOnTheShippedArray/0=65"
  "xmlsim_LsmcliEndToEndTest.OutOfProcess/SimArrayPluginTest.MasksAndUnmasksToAnAccessGroupMadeFirst/0=65"
  "cimom_smis_SmisEndToEndTest.SmisEndToEnd=99"
  "cimom_LoginThrottleEndToEndTest.LoginThrottleEndToEnd=90"
  "wxn_LoginThrottleTest.WxnLoginThrottleServer=10"
  "tirsaprov_TirsaKillTest.TirsaKillWithRestart=91"
  "tavra_TavraEndToEndTest.TavraFeedEndToEnd=82"
  "indsub_IsdEndToEndTest.IsdEndToEnd=79"
  "tavra_TavraEndToEndTest.TavraInstanceEndToEnd=77"
  "tirsaprov_TirsaIndicationEndToEndTest.TirsaIndicationEndToEnd=76"
  "tirsa_provider_SessionCacheTest.CacheCrash=74"
  "bexl_RefCntObjectTest.RefCntObject=65"
  "wxn_ShutdownSchedulerTest.WxnWatchdog=64"
  "oopp_OoppDrainTest.OoppDrainCap=63"
  "tavra_TavraEndToEndTest.TavraEndToEnd=61"
  "tirsa_RegistryTest.TestProviderTest=60"
  "setupweb_SetupWebEndToEndTest.SetupWebEndToEnd=58"
  "cxa_CIMXMLPulledEndToEndTest.CIMXMLPulledEndToEnd=57"
  "cimom_QumoShippedConfigTest.QumoShippedConfig=57"
  "oopp_OoppProcessTest.OoppProcessOperations=50"
  "zedavu_FlowNegotiatedPeerTest.NegotiatedRelay=49"
  "wsme2e_WSManEndToEndTest.WSManEndToEnd=48"
  "setupweb_AdminAccessEndToEndTest.AdminAccessEndToEnd=45"
  "xmlsim_EndToEndTest.OutOfProcess/SimArrayServed=40"
  "kesto_KestoEndToEndTest.KestoEndToEnd=38"
  "zedavu_FlowNegotiatedPeerTest.NegotiatedPeers=37"
  "setupweb_CIMOMSetupStorageEndToEndTest.CIMOMSetupStorageEndToEnd=35"
  "tirsa_filt_FilterTest.CqlEndToEnd=35"
  "tirsaprov_TirsaKillTest.TirsaKillWithoutRestart=34"
  "oopp_OoppProcessTest.OoppProcessKill=32"
  "xmlsim_EndToEndTest.InProcess/SimArrayServed=32"
  "oh_CQumoOperationHandlerWatchdogTest.CQumoOperationHandlerWatchdog=30"
  "cxa_CIMXMLQueryEndToEndTest.CIMXMLQueryEndToEnd=28"
  "wxn_WXNHTTPServerTest.WxnHttpServer=27"
  "setupweb_SetupSiteEndToEndTest.SetupSiteEndToEnd=27"
  "oopp_OoppDrainProcessTest.OoppDrainProcess=26"
  "cxa_CIMIndicationDeliveryServiceTest.IndicationDelivery=26"
  "xmlsim_MaskingGroupsTest.Masking=25"
  "xmlsim_ShippedListingsTest.Modes/ShippedListings=25"
  "kesto_KestoLdapEndToEndTest.KestoLdapEndToEnd=25"
  "kesto_KestoOSLoginEndToEndTest.KestoOSLoginEndToEnd=25"
  "xmlsim_EndToEndTest.SimArrayProvisioning=30"
  "xmlsim_EndToEndTest.SimArrayPersistence=15"
  "xmlsim_EndToEndTest.SimArrayMasking=32"
  "xmlsim_EndToEndTest.Processes/SimArrayRecords=93"
  "xmlsim_EndToEndTest.SimArrayGroupReplication=12"
  "xmlsim_EndToEndTest.SimArrayMaskingPersistence=25"
  "xmlsim_EndToEndTest.SimArrayMaskingFailOnDemand=12"
  "kesto_KestoPasswordEndToEndTest.KestoPasswordEndToEnd=25"
  "tirsa_provider_SessionCacheTest.CacheJournal=25"
  "wst_WSTrustEndToEndTest.WSTrustEndToEnd=24"
  "tirsa_filt_FilterTest.CqlFilterFactory=24"
  "repository_RepositoryEndToEndTest.RepositoryEndToEnd=23"
  "oopp_OoppDrainTest.OoppDrainSending=23"
  "setupweb_QumoConfigSecurityEndToEndTest.QumoConfigSecurityEndToEnd=23"
  "xmlsim_EndToEndTest.SimArrayBadInput=22"
  "sp_SOAPParserMainTest.SOAPNodeLimitTest=21"
  "legacy_LegacyEndToEndTest.LegacyEndToEnd=21"
  "tirsa_provider_SessionCacheTest.JournalCrash=20"
  "cimom_QumoStartupStopEndToEndTest.QumoStartupStopEndToEnd=20"
  "setupweb_CIMOMSetupCertificateEndToEndTest.CertificateEndToEnd=21"
  "wxn_FileTransactionTest.WxnMultiFileTransaction=20"
  "indsub_IsdEndToEndTest.IsdFullRepository=18"
  "cxa_CIMXMLConnectionEndToEndTest.CIMXMLConnectionEndToEnd=18"
  "kesto_KestoUserCertificateTest.KestoUserCertificateTest=18"
  "tirsa_ind_IndicationTest.IndicationDeliveryTest=18"
  "xmlsim_LoaderTest.XMLWrapperTest=17"
  "wxn_WXNSAXTest.WxnSAXFacade=17"
  "tavra_TavraEndToEndTest.TavraWriteEndToEnd=16"
  "wxn_ClientIndicationsEndToEndTest.ClientIndicationsEndToEnd=16"
  "kesto_KestoLdapTest.KestoLdapTest=15"
  "kesto_KestoPasswordTest.KestoPasswordTest=15"
  "tavra_JsonVisitorTest.JsonVisitorTest=15"
  "setupweb_QumoConfigSettingsEndToEndTest.AdminSettingsEndToEnd=14"
  "oopp_OoppRequestTest.OoppFaults=14"
  "kesto_KestoServiceGetterTest.KestoServiceGetterTest=14"
  "oopp_OoppOperationsTest.OoppOperations=13"
  "xmlsim_EndToEndTest.SimArrayFarlight=13"
  "xmlsim_EndToEndTest.SimArrayFarlightPaths=12"
  "tirsaprov_TirsaNativeEndToEndTest.TirsaNativeEndToEnd=13"
  "tirsaprov_TirsaFilterImportEndToEndTest.TirsaFilterImportEndToEnd=12"
  "tirsaprov_TirsaNativeSessionEndToEndTest.TirsaNativeSessionEndToEnd=17"
  "tavra_TavraEndToEndTest.TavraExpansionEndToEnd=12"
  "tavra_AtomVisitorTest.AtomVisitorTest=12"
  "legacy_CIndicationNotifierTest.LegacyNotifier=12"
  "tirsa_gen_generator=12"
  "kesto_KestoUserManagerTest.KestoManagersTest=12"
  "kesto_KestoMappingsTest.KestoMappingsTest=12"
  "wxn_AuthenticationHelperEndToEndTest.WxnAuthenticationEndToEnd=11"
  "kesto_KestoCertificateTest.KestoCertificateTest=11"
  "wxn_WexaTransactionInfoTest.WxnTransactionWatchdog=11"
  "cxa_CIMXMLLargeInputEndToEndTest.CIMXMLLargeInputEndToEnd=10"
  "kesto_KestoSecurityManagerTest.KestoStartTest=10"
  "cxa_CIMXMLEscapingTest.CIMXMLEscaping=10"
  "setupweb_CIMOMDebugEndToEndTest.CIMOMDebugEndToEnd=10"
  "tirsa_framework_FrameworkCoreTest.FrameworkStress=10"
  "zedavu_TimedQueueTest.TimedQueueTest=10"
  "cimom_LibrarySymbols.NoLibraryNeedsTheServer=10"
  "serverprofile_ServerProfileEndToEndTest.ServerProfileEndToEnd=10"
  "oopp_OoppRequestTest.OoppAuthentication=10"
  "sac_SOAPProtocolAdapterTest.SOAPProtocolAdapter=9"
  "kesto_KespaToolkitTest.KespaToolkitTest=9"
  "wxn_CWexaIndicationServerTest.LoopbackListenerTest=9"
  "oopp_OoppRequestTest.OoppAcceptor=9"
  "oopp_OoppControllerTest.OoppController=9"
  "xmlsim_MaskingPathsTest.MaskingPaths=9"
  "xmlsim_MaskingPathsTest.Controllers=8"
  "xmlsim_ReplicasTest.ElementReplicas=8"
  "oh_PulledEnumerationTest.PulledEnumerationTest=9"
  "cimom_QumoServerSecurityEndToEndTest.QumoServerSecurityEndToEnd=9"
  "wsdlweb_WsdlWebEndToEndTest.WsdlWebEndToEnd=9"
  "wxn_AuthenticationHelperTest.WxnAuthenticationHelper=8"
  "setupweb_SetupWebEndToEndTest.SetupWebKestoEndToEnd=8"
  "xmlsim_ReplicationGroupsTest.ReplicationGroups=10"
  "xmlsim_ReplicationGroupsTest.GroupReplicas=8"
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
  # listener, under the sanitizers.
  "cimom_smis_SmisBenchSubscribedTest.SmisBenchSubscribed=900"
  # Forty creations on a full store in and out of process, the whole array
  # read twice in each: 65 s clean.
  "xmlsim_EndToEndTest.Processes/SimArrayTwoClients=900"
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
