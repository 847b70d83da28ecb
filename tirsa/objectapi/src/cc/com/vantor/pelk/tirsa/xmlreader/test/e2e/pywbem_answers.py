#!/usr/bin/python3
"""Invokes methods of the simulated array with pywbem and prints, one a
line, "<class> <method> <Python type of the return value> <value>", as a
typed client reads the answers:

  pywbem_answers.py URL USER:PASSWORD

The methods: GetSupportedSizeRange of the first virtual provisioning pool
(answered), and CreateOrModifyElementFromStoragePool of the Corvanta
storage configuration service with a size alone (refused)."""
import sys

import pywbem


def main():
    url, credentials = sys.argv[1], sys.argv[2]
    user, password = credentials.split(":", 1)
    conn = pywbem.WBEMConnection(url, (user, password), default_namespace="root/vantor")
    pools = sorted(conn.EnumerateInstanceNames("Corv_VirtualProvisioningPool"), key=str)
    services = sorted(conn.EnumerateInstanceNames("Corv_StorageConfigurationService"), key=str)
    calls = [
        (pools[0], "GetSupportedSizeRange", {"ElementType": pywbem.Uint16(2)}),
        (services[0], "CreateOrModifyElementFromStoragePool", {"Size": pywbem.Uint64(1073741824)}),
    ]
    for target, method, params in calls:
        rc, _ = conn.InvokeMethod(method, target, **params)
        print("%s %s %s %s" % (target.classname, method, type(rc).__name__, rc))


if __name__ == "__main__":
    main()
