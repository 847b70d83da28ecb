// The WS-Trust tables, the request parser with the RequestSecurityToken
// validity tests, and the challenges written into a reply.
#include <gtest/gtest.h>

#include "ChoiceChallenge.h"
#include "SOAPEnvelope.h"
#include "SOAPMessageFactory.h"
#include "TextChallenge.h"
#include "WSTrustConstants.h"
#include "WSTrustErrorCodes.h"
#include "WSTrustTestSupport.h"

using namespace wsttest;
using namespace qumo::ws::trust;

TEST(WSTrustTables, FaultRowsAndTokenTypes)
{
    EXPECT_EQ(11, WSTrustErrorCodes::getErrorCount());
    EXPECT_EQ(nullptr, WSTrustErrorCodes::getErrorCode(-1));
    EXPECT_EQ(nullptr, WSTrustErrorCodes::getErrorCode(11));
    EXPECT_STREQ("The requested renewal failed", WSTrustErrorCodes::getErrorCode(10)[0]);
    EXPECT_STREQ("UnableToRenew", WSTrustErrorCodes::getErrorCode(10)[1]);
    EXPECT_STREQ("The specified RequestSecurityToken is not understood.", WSTrustErrorCodes::getErrorCode(5)[0]);
    EXPECT_EQ(SAML2, WSTrustConstants::WSTRUST_TOKEN_TYPES[1]);
    EXPECT_EQ(16, WSTrustConstants::getRequestTypesCount());
    EXPECT_EQ(WST + "/Validate", WSTrustConstants::WSTRUST_REQUEST_TYPES[15]);
    EXPECT_EQ(WST14, WSTrustConstants::getWst14Uri());
}

TEST(WSTrustParser, RequestSecurityTokenValidityAndKind)
{
    const struct {
        std::string body;
        const char* tokenError;
        const char* typeError;
        bool issue;
        bool validate;
    } cases[] = {
        {rst("/Issue"), "", "", true, false},
        {rst("/RST/Issue"), "", "", true, false},
        {rst("/RSTRC/IssueFinal"), "", "", true, false},
        {rst("/RSTR/ValidateFinal"), "", "", false, true},
        {rst("/Validate", "urn:oasis:names:tc:SAML:2.0:assertion"), "", "", false, true},
        {rst("/Renew"), "", "", false, false},
        {rst("/RST/Cancel"), "", "", false, false},
        {rst("/Issue", ""), "Invalid TokenType", "", true, false},
        {rst("/Issue", "http://docs.oasis-open.org/wss/oasis-wss-saml-token-profile-1.1#samlv2.0"), "Invalid TokenType",
         "", true, false},
        {rst(""), "", "Invalid RequestType", false, false},
        {rst("/Issuance"), "", "Invalid RequestType", false, false},
        // The 1.4 namespace is read alike.
        {rst("/Issue", SAML2, "", "w", WST14), "", "", true, false},
    };
    for (const auto& c : cases) {
        Parsed p = parseTrust(envelope(c.body));
        ASSERT_FALSE(p.info.IsNull()) << c.body;
        WXNSmrPtr<RequestSecurityToken> token = p.info->getRequestSecurityToken();
        ASSERT_FALSE(token.IsNull()) << c.body;
        SOAPString error = "x";
        EXPECT_EQ(*c.tokenError == '\0', token->isTokenTypeValid(error)) << c.body;
        EXPECT_EQ(c.tokenError, error);
        EXPECT_EQ(*c.typeError == '\0', token->isRequestTypeValid(error)) << c.body;
        EXPECT_EQ(c.typeError, error);
        EXPECT_EQ(c.issue, token->isRequestTypeIssue()) << c.body;
        EXPECT_EQ(c.validate, token->isRequestTypeValidate()) << c.body;
        EXPECT_EQ("ctx-1", *token->getContext());
    }
    Parsed p14 = parseTrust(envelope(rst("/Issue", SAML2, "", "w", WST14, "")));
    EXPECT_EQ("w", *p14.info->getRequestPrefix());
    EXPECT_EQ(WST14, *p14.info->getRequestUri());
    EXPECT_TRUE(p14.info->getRequestSecurityToken()->getContext().IsNull());
}

TEST(WSTrustParser, InteractiveChallengeResponses)
{
    const std::string responses = textAnswer("user", "alice") + choiceAnswer("domain", "domain#Choice-0") +
                                  "<i:ChoiceChallengeResponse RefId=\"two\"><i:ChoiceSelected RefId=\"a\"/>"
                                  "<i:ChoiceSelected RefId=\"b\"/></i:ChoiceChallengeResponse>"
                                  "<i:ChoiceChallengeResponse RefId=\"none\"/>";
    Parsed p = parseTrust(envelope(answer("uuid:1", responses)));
    ASSERT_FALSE(p.info.IsNull());
    WXNSmrPtr<InteractiveChallengeResponse> icr = p.info->getInteractiveChallengeResponse();
    ASSERT_FALSE(icr.IsNull());
    EXPECT_TRUE(p.info->getRequestSecurityToken().IsNull());
    EXPECT_EQ("ctx-2", *icr->getContext());
    EXPECT_EQ("uuid:1", *icr->getContextDataRefId());
    EXPECT_EQ("i", *p.info->getRequestPrefix());
    const InteractiveChallengeResponse::ResponseVector& list = icr->getChallengeResponseVector();
    ASSERT_EQ(4u, list.size());
    EXPECT_EQ(InteractiveChallengeResponse::ChallengeResponse::TEXT_CHALLENGE, list[0]->getType());
    EXPECT_EQ("alice", *makeDynCast<InteractiveChallengeResponse::TextChallengeResponse>(list[0])->getValue());
    const char* expected[][2] = {{"domain", "domain#Choice-0"}, {"two", "a"}, {"two", "b"}};
    for (size_t i = 1; i < 4; ++i) {
        WXNSmrPtr<InteractiveChallengeResponse::ChoiceChallengeResponse> choice =
            makeDynCast<InteractiveChallengeResponse::ChoiceChallengeResponse>(list[i]);
        ASSERT_FALSE(choice.IsNull());
        EXPECT_EQ(expected[i - 1][0], *choice->getRefId());
        EXPECT_EQ(expected[i - 1][1], *choice->getSelectedChoice());
    }
    // Without an RSTR before it the context is null.
    Parsed bare = parseTrust(envelope("<i:InteractiveChallengeResponse xmlns:i=\"" + WST14 +
                                      "\"><i:ContextData RefId=\"r\">v</i:ContextData></i:InteractiveChallengeResponse>"));
    EXPECT_TRUE(bare.info->getInteractiveChallengeResponse()->getContext().IsNull());
    EXPECT_EQ("v", *bare.info->getInteractiveChallengeResponse()->getContextDataValue());
}

TEST(WSTrustParser, LaterRequestElementReplacesTheInfo)
{
    Parsed p = parseTrust(envelope(rst("/Issue") + answer("uuid:2", "")));
    EXPECT_TRUE(p.info->getRequestSecurityToken().IsNull());
    EXPECT_FALSE(p.info->getInteractiveChallengeResponse().IsNull());
    // A TokenType after the RST still sets it; elements of other namespaces
    // are ignored.
    Parsed q = parseTrust(envelope(rst("/Issue", "") + "<t:TokenType xmlns:t=\"" + WST + "\">" + SAML2 +
                                   "</t:TokenType><x:TokenType xmlns:x=\"urn:x\">no</x:TokenType>"));
    EXPECT_EQ(SAML2, *q.info->getRequestSecurityToken()->getTokenType());
    Parsed none = parseTrust(envelope("<x:RequestSecurityToken xmlns:x=\"urn:x\"/>"));
    EXPECT_TRUE(none.info.IsNull());
}

TEST(WSTrustChallenges, WrittenIntoTheReply)
{
    WXNSmrPtr<SOAPMessage> reply = SOAPMessageFactory::newInstance(1)->createEmptySOAPMessage(1);
    WXNSmrPtr<SOAPElement> parent = SOAPElement::makeElement("InteractiveChallenge", "wst14", WST14.c_str());
    TextChallenge("pw", "Password", true).addToElement(reply, parent);
    TextChallenge("pin", "PIN", 0, false).addToElement(reply, parent);
    TextChallenge("user", "User", -1, false).addToElement(reply, parent);
    ChoiceChallenge choice("Q", "Pick", true);
    choice.addChoice("first", "");
    choice.addChoice("own", "mine");
    choice.addChoice("second", "");
    choice.addToElement(reply, parent);
    EXPECT_EQ("<wst14:InteractiveChallenge>"
              "<wst14:TextChallenge RefId=\"pw\" Label=\"Password\" HideText=\"true\"/>"
              "<wst14:TextChallenge RefId=\"pin\" Label=\"PIN\" MaxLen=\"0\"/>"
              "<wst14:TextChallenge RefId=\"user\" Label=\"User\"/>"
              "<wst14:ChoiceChallenge RefId=\"Q\" Label=\"Pick\" ExactlyOne=\"true\">"
              "<wst14:Choice RefId=\"Q#Choice-0\" Label=\"first\"/><wst14:Choice RefId=\"mine\" Label=\"own\"/>"
              "<wst14:Choice RefId=\"Q#Choice-1\" Label=\"second\"/></wst14:ChoiceChallenge>"
              "</wst14:InteractiveChallenge>",
              print(parent));
    EXPECT_EQ(1u, reply->getEnvelope()->getNamespaceDeclarations().count("wst14"));
    EXPECT_EQ(WST14, reply->getEnvelope()->getNamespaceURI("wst14"));
    EXPECT_STREQ("#Choice-", ChoiceChallenge::getChoiceItemIdentifier());
}
