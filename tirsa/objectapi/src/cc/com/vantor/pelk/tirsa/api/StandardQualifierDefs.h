// The standard qualifier definitions that the object layer itself reads,
// among the generated ones (QualifierDefs.h declares them all). Each is made
// on its first call (safe under concurrent first calls) and lives as long as
// the process.
#ifndef COM_VANTOR_PELK_TIRSA_API_STANDARDQUALIFIERDEFS_H
#define COM_VANTOR_PELK_TIRSA_API_STANDARDQUALIFIERDEFS_H

namespace com::vantor::pelk::tirsa::api {

class QualifierDef;

// "Description": a string, every scope, no default.
const QualifierDef& getDescriptionQualifierDef();
// "Key", "Required": booleans, default false.
const QualifierDef& getKeyQualifierDef();
const QualifierDef& getRequiredQualifierDef();
// "In": boolean, default true. "Write": boolean, default false.
const QualifierDef& getInQualifierDef();
const QualifierDef& getWriteQualifierDef();

}  // namespace com::vantor::pelk::tirsa::api

#endif
