# Cases that need a process of their own: each runs alone as the CTest test
# <program>.<Suite>.<Case> and is left out of its suite's test. Only for a
# case that checks what happens once per process (a singleton's first use)
# and so cannot follow other cases of its program, or for cases so long
# that their suite as one test would outlast a test's time limit; say why
# beside it. "<program>:*" runs every case of the program alone.
set(QUMO_TESTS_ALONE
  # The identifiers' host part before any identifier of the process has
  # cached it.
  "platform_UuidTest:UuidCreate.HostPartWithoutNameOrAddress"
  # The URL processor's state before and at its first initialisation.
  "wxn_WXNHTTPUrlProcessorTest:WXNHTTPUrlProcessor.InitialisesOnceFromSettingsAndOnFirstUse"
  # What the security helper logs when it is first created.
  "wxn_QumoSecurityHelperDefaultsTest:WxnQumoSecurityHelperDefaults.TheDefaultsInForceAreReported"
  # The server object before any was constructed in the process.
  "cimom_CIMOMLifeCycleTest:CIMOMLifeCycle.GetInstanceBeforeConstructionThrows"
  # Its forked children must not inherit a passphrase read by an earlier case.
  "wxn_PassphraseTest:PassphraseFiles.DamagedFilesAndFailedSaves"
  # Each case makes an installation of its own (certificates directory,
  # pass phrase) while the security settings and the key tool keep the
  # first one of the process.
  "wxn_QumoCertificateManagerTest:*"
  "wxn_WXNSSLKeyToolTest:*"
  "wxn_WXNSSLKeyToolGenerationTest:*"
  "wxn_WXNSSLKeyToolEndToEndTest:*"
  # A process creates its Java VM at most once: each start, and each start
  # that fails, is a process of its own.
  "zedavu_JavaBridgeTest:LifeCycle.ForegroundPrimaryAttachedThreadsAndTheEnd"
  "zedavu_JavaBridgeTest:LifeCycle.CreateThatFails"
  "zedavu_JavaBridgeTest:LifeCycle.BackgroundPrimaryUntilTheOrderlyShutdown"
  "zedavu_JavaBridgeTest:LifeCycle.BackgroundStartupThatThrows"
  "zedavu_JavaBridgeTest:LifeCycle.BackgroundStartThatFailsAfterTheClosure"
  "zedavu_JavaBridgeTest:LifeCycle.JavaHomeChoices"
  "zedavu_JavaBridgeTest:LifeCycle.SetupWithoutTheFixedTree"
  "zedavu_JavaBridgeTest:LifeCycle.SetupWithHalfAJavaHome"
  "zedavu_JavaBridgeTest:LifeCycle.SetupWithoutAJavaHome"
  # Each case starts a server and the storage client's daemon and waits on
  # the array's volume jobs (30 s a creation): two cases of a mode would
  # outlast a suite's limit.
  "xmlsim_LsmcliEndToEndTest:*"
  # The administrator's scenario: each of its rows takes minutes with the
  # sanitizers, so that the five in one test would outlast its limit.
  "xmlsim_EndToEndTest:Ways/SimArrayScenario.FromTheListOfPoolsToTheDeletionOfAReplica/CimXml"
  "xmlsim_EndToEndTest:Ways/SimArrayScenario.FromTheListOfPoolsToTheDeletionOfAReplica/WsMan"
  "xmlsim_EndToEndTest:Ways/SimArrayScenario.FromTheListOfPoolsToTheDeletionOfAReplica/Rest"
  "xmlsim_EndToEndTest:Ways/SimArrayScenario.FromTheListOfPoolsToTheDeletionOfAReplica/CimXmlOutOfProcess"
  "xmlsim_EndToEndTest:Ways/SimArrayScenario.FromTheListOfPoolsToTheDeletionOfAReplica/CimXmlHostKilled"
  # A call that cannot be stored, then a restart, each row reading the
  # whole array three times: a minute or more a row with the sanitizers.
  "xmlsim_EndToEndTest:Ways/SimArrayFailedWrites.ACallThatCannotBeStoredLeavesTheWholeArrayAsItWasAfterARestartToo/InProcessFullDiskStopped"
  "xmlsim_EndToEndTest:Ways/SimArrayFailedWrites.ACallThatCannotBeStoredLeavesTheWholeArrayAsItWasAfterARestartToo/InProcessFullDiskKilled"
  "xmlsim_EndToEndTest:Ways/SimArrayFailedWrites.ACallThatCannotBeStoredLeavesTheWholeArrayAsItWasAfterARestartToo/InProcessReadOnlyCacheStopped"
  "xmlsim_EndToEndTest:Ways/SimArrayFailedWrites.ACallThatCannotBeStoredLeavesTheWholeArrayAsItWasAfterARestartToo/InProcessReadOnlyCacheKilled"
  "xmlsim_EndToEndTest:Ways/SimArrayFailedWrites.ACallThatCannotBeStoredLeavesTheWholeArrayAsItWasAfterARestartToo/OutOfProcessFullDiskKilled"
)

# Suites whose cases run only inside another case of their program, as its
# child process, and skip themselves otherwise: they get no CTest test of
# their own, which could never fail. "<program>:<Suite>".
set(QUMO_TEST_CHILD_SUITES
  # Spawned by the PerlLauncher cases with the interpreter set or unset.
  "zedavu_PerlLauncherTest:PerlChild"
  # The cache writer that SessionCache's crash case kills mid-write.
  "tirsa_provider_SessionCacheTest:CacheWriter"
  # The writer of changes that SessionCache's kill case kills at random.
  "tirsa_provider_SessionCacheTest:JournalWriter"
)
