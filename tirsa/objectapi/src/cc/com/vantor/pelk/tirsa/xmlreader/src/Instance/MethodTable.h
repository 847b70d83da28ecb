// The extrinsic methods of the simulated arrays: the class groups in the
// order the dispatcher tests them, each with its method names in order, and
// the methods every class accepts. A row without a handler answers as an
// unknown method does: its method is served by code not in this library
// yet, and the row gets its handler when that code arrives.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_INSTANCE_METHODTABLE_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_INSTANCE_METHODTABLE_H

#include <functional>
#include <string>
#include <vector>

#include "Instance/Instance.h"

namespace com::vantor::pelk::tirsa::xmlreader {

class Session;

typedef api::Value (Instance::*MethodHandler)(CallStores&, api::ParameterSet&);

struct MethodRow {
    const char* method;  // compared without regard to case
    const char* handlerName;  // the member the row stands for
    MethodHandler handler;  // null until that member exists
};

struct ClassGroup {
    const char* className;
    std::vector<MethodRow> methods;
    // Held from the group's match until its handler is done.
    bool underStatisticsLock;
    // "GetSupportedOperations called 1 !!" after the first method test.
    bool logsSupportedOperations;
};

const std::vector<ClassGroup>& methodClassGroups();
const std::vector<MethodRow>& methodsOfEveryClass();

// Runs the row that matched; false when it has nothing to run, so that
// the answer stays as it was.
typedef std::function<bool(const MethodRow& row, api::Value& result)> MethodRunner;

// The dispatcher's walk over the tables for a class of the session: every
// group whose class the session knows and the class is a kind of, the
// first row of the method name in any case in each, then the rows of every
// class. The statistics lock is held from a group's match to the end of
// its row, also when the runner raises.
api::Value dispatchMethod(const Session& session, const api::ClassDef& type,
                          const std::string& method, const std::vector<ClassGroup>& groups,
                          const std::vector<MethodRow>& everyClass, const MethodRunner& run);

}  // namespace com::vantor::pelk::tirsa::xmlreader

#endif
