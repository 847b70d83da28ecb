// The object layer's eight concrete indications: the alert, the instance
// creation, deletion and modification, and their job forms. Each joins
// IndicationBase with a generated view; its class definition,
// "TIRSA_" + CLASS_NAME, names the view's definition as superclass.
#ifndef COM_VANTOR_PELK_TIRSA_API_IND_INDICATIONS_H
#define COM_VANTOR_PELK_TIRSA_API_IND_INDICATIONS_H

#include "com/vantor/pelk/tirsa/api/VANTOR_AlertIndication.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_InstCreation.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_InstDeletion.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_InstModification.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_JobCompletion.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_JobInstCreation.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_JobInstDeletion.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_JobInstModification.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationBase.h"

namespace com::vantor::pelk::tirsa::api::ind {

#define TIRSA_IND_CONCRETE_CLASS(Name, View)                                                   \
    class Name : public IndicationBase, public View {                                        \
    public:                                                                                  \
        static const char* const CLASS_NAME;                                                 \
        explicit Name(SessionRef sess);                                                      \
        Name(SessionRef sess, const PropertySet& props);                                     \
        Name(const Name&) = delete;                                                          \
        Name& operator=(const Name&) = delete;                                               \
        static const ClassDef& classDef();                                                   \
        const ClassDef& getClass() const override;                                           \
                                                                                             \
    protected:                                                                               \
        ~Name() override;                                                                    \
    };                                                                                       \
    typedef bexl::mem::RcoRef<Name> Name##Ref

TIRSA_IND_CONCRETE_CLASS(AlertIndication, VANTOR_AlertIndication);
TIRSA_IND_CONCRETE_CLASS(InstCreation, VANTOR_InstCreation);
TIRSA_IND_CONCRETE_CLASS(InstDeletion, VANTOR_InstDeletion);
TIRSA_IND_CONCRETE_CLASS(InstModification, VANTOR_InstModification);
TIRSA_IND_CONCRETE_CLASS(JobCompletion, VANTOR_JobCompletion);
TIRSA_IND_CONCRETE_CLASS(JobInstCreation, VANTOR_JobInstCreation);
TIRSA_IND_CONCRETE_CLASS(JobInstDeletion, VANTOR_JobInstDeletion);
TIRSA_IND_CONCRETE_CLASS(JobInstModification, VANTOR_JobInstModification);

#undef TIRSA_IND_CONCRETE_CLASS

}  // namespace com::vantor::pelk::tirsa::api::ind

#endif
