# The LDAP, certificate-store, OS-login and GSS pages of the administration
# site and their management calls. Included by the folder's CMakeLists.txt,
# which builds the units into setupweb_core and the test/*Test.cpp programs.
set(SETUPWEB_ADMIN_SECURITY_SOURCES
  ${SETUPWEB_DIR}/QumoConfigCertificates.cpp
  ${SETUPWEB_DIR}/QumoConfigGSS.cpp
  ${SETUPWEB_DIR}/QumoConfigLdap.cpp
  ${SETUPWEB_DIR}/QumoConfigOSLogin.cpp
  ${SETUPWEB_DIR}/QumoConfigRoleMapping.cpp)
