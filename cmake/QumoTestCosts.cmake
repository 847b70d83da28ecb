# The seconds that the longest tests take, as CTest's COST of each, so that
# a build tree without measured times of its own (a fresh clone, as in CI)
# starts them first instead of ending its run on them. Times that CTest
# measured in the tree (Testing/Temporary/CTestCostData.txt) take their
# place. Only the order matters: a rough figure is enough, and a test that
# is not named here starts after these, in CTest's own order.
set(QUMO_TEST_COSTS
  "setupweb_browser_kesto_security=115"
  "setupweb_browser_legacy_security=87"
  "tirsa_RegistryTest.RegistryTest=79"
  "zedavu_FlowNegotiatedPeerTest.NegotiatedRelay=59"
  "wxn_ShutdownSchedulerTest.WxnWatchdog=58"
  "cimom_smis_SmisEndToEndTest.SmisEndToEnd=49"
  "cxa_CIMXMLEndToEndTest.CIMXMLEndToEnd=48"
  "cimom_QumoShippedConfigTest.QumoShippedConfig=45"
  "setupweb_SetupWebEndToEndTest.SetupWebEndToEnd=43"
  "indsub_IsdEndToEndTest.IsdEndToEnd=42"
  "tirsa_RegistryTest.TestProviderTest=39"
  "tavra_TavraEndToEndTest.TavraFeedEndToEnd=39"
  "tirsa_provider_SessionCacheTest.CacheCrash=38"
  "zedavu_FlowNegotiatedPeerTest.NegotiatedPeers=37"
  "tavra_TavraEndToEndTest.TavraInstanceEndToEnd=32"
  "cxa_CIMXMLPulledEndToEndTest.CIMXMLPulledEndToEnd=32"
  "tavra_TavraEndToEndTest.TavraEndToEnd=30"
  "setupweb_CIMOMSetupStorageEndToEndTest.CIMOMSetupStorageEndToEnd=28"
  "oh_CQumoOperationHandlerWatchdogTest.CQumoOperationHandlerWatchdog=28"
  "wsme2e_WSManEndToEndTest.WSManEndToEnd=27"
  "tirsa_filt_FilterTest.CqlEndToEnd=27"
  "oopp_OoppDrainTest.OoppDrainCap=30"
  "wxn_WXNHTTPServerTest.WxnHttpServer=26"
  "kesto_KestoEndToEndTest.KestoEndToEnd=24"
  "cxa_CIMIndicationDeliveryServiceTest.IndicationDelivery=24"
  "tirsa_filt_FilterTest.CqlFilterFactory=21"
  "repository_RepositoryEndToEndTest.RepositoryEndToEnd=20"
  "legacy_LegacyEndToEndTest.LegacyEndToEnd=19"
  "kesto_KestoPasswordEndToEndTest.KestoPasswordEndToEnd=19"
  "setupweb_SetupSiteEndToEndTest.SetupSiteEndToEnd=18"
  "tirsa_ind_IndicationTest.IndicationDeliveryTest=17"
  "wxn_FileTransactionTest.WxnMultiFileTransaction=16"
  "wxn_ClientIndicationsEndToEndTest.ClientIndicationsEndToEnd=15"
  "setupweb_QumoConfigSecurityEndToEndTest.QumoConfigSecurityEndToEnd=15"
  "setupweb_CIMOMSetupCertificateEndToEndTest.CertificateEndToEnd=15"
  "kesto_KestoLdapEndToEndTest.KestoLdapEndToEnd=15"
  "cxa_CIMXMLQueryEndToEndTest.CIMXMLQueryEndToEnd=15"
  "cxa_CIMXMLConnectionEndToEndTest.CIMXMLConnectionEndToEnd=15"
  "wst_WSTrustEndToEndTest.WSTrustEndToEnd=14"
  "indsub_IsdEndToEndTest.IsdFullRepository=13"
  "tavra_TavraEndToEndTest.TavraWriteEndToEnd=12"
  "sp_SOAPParserMainTest.SOAPNodeLimitTest=12"
  "setupweb_QumoConfigSettingsEndToEndTest.AdminSettingsEndToEnd=12"
  "legacy_CIndicationNotifierTest.LegacyNotifier=12"
  "kesto_KestoUserCertificateTest.KestoUserCertificateTest=12"
  "wxn_WexaTransactionInfoTest.WxnTransactionWatchdog=11"
  "wxn_AuthenticationHelperEndToEndTest.WxnAuthenticationEndToEnd=11"
  "kesto_KestoLdapTest.KestoLdapTest=11"
  "zedavu_TimedQueueTest.TimedQueueTest=10"
  "tavra_TavraEndToEndTest.TavraExpansionEndToEnd=10"
  "kesto_KestoUserManagerTest.KestoManagersTest=10"
  "kesto_KespaToolkitTest.KespaToolkitTest=10"
  "wxn_CWexaIndicationServerTest.LoopbackListenerTest=9"
  "wxn_AuthenticationHelperTest.WxnAuthenticationHelper=9"
  "setupweb_CIMOMDebugEndToEndTest.CIMOMDebugEndToEnd=9"
  "serverprofile_ServerProfileEndToEndTest.ServerProfileEndToEnd=9"
  "sac_SOAPProtocolAdapterTest.SOAPProtocolAdapter=9"
  "kesto_KestoMappingsTest.KestoMappingsTest=9"
  "cimom_QumoServerSecurityEndToEndTest.QumoServerSecurityEndToEnd=9"
  "setupweb_SetupWebEndToEndTest.SetupWebKestoEndToEnd=8"
  "kesto_KestoServiceGetterTest.KestoServiceGetterTest=8"
  "kesto_KestoPasswordTest.KestoPasswordTest=8"
)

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
