// The test provider's classes as the server side learns them: from a
// registration document (the classes of OoppTestProvider.h), read by the
// registration-file parser, so that instances rebuilt through a proxy
// session over them are proxy instances. Parsed once, kept for the life of
// the program. Header only.
#ifndef OOPP_TEST_OOPPPROXYCLASSES_H
#define OOPP_TEST_OOPPPROXYCLASSES_H

#include <string>
#include <vector>

#include "com/vantor/pelk/tirsa/oopp/meta/src/QumoPrgFileParser.h"

namespace oopptest {

inline const char* proxyRegistration()
{
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<WexaProvider>
  <Namespace Value="root/oopptest"/>
  <Name Value="OoppTestProvider"/>
  <ProtocolInterface Value="tirsa"/>
  <ApiMapping Value="oopp"/>
  <Vendor Value="Vantor"/>
  <Location Value="none"/>
  <QualifierDefList>
    <QualifierDef Name="Key" Type="boolean" IsArray="false">
      <Scope><ScopeValue>property</ScopeValue><ScopeValue>reference</ScopeValue></Scope>
      <Flavor><FlavorValue>DisableOverride</FlavorValue></Flavor>
      <DefaultValue>false</DefaultValue>
    </QualifierDef>
    <QualifierDef Name="Association" Type="boolean" IsArray="false">
      <Scope><ScopeValue>association</ScopeValue></Scope>
      <Flavor><FlavorValue>DisableOverride</FlavorValue></Flavor>
    </QualifierDef>
    <QualifierDef Name="VANTOR_TIRSA_IsLeaf" Type="boolean" IsArray="false">
      <Scope><ScopeValue>class</ScopeValue></Scope>
      <Flavor><FlavorValue>Restricted</FlavorValue></Flavor>
    </QualifierDef>
    <QualifierDef Name="VANTOR_TIRSA_Create" Type="boolean" IsArray="false">
      <Scope><ScopeValue>class</ScopeValue></Scope>
    </QualifierDef>
    <QualifierDef Name="In" Type="boolean" IsArray="false">
      <Scope><ScopeValue>parameter</ScopeValue></Scope>
      <DefaultValue>true</DefaultValue>
    </QualifierDef>
    <QualifierDef Name="Out" Type="boolean" IsArray="false">
      <Scope><ScopeValue>parameter</ScopeValue></Scope>
      <DefaultValue>false</DefaultValue>
    </QualifierDef>
  </QualifierDefList>
  <ClassList>
    <Class Name="OT_Disk">
      <Qualifier name="VANTOR_TIRSA_IsLeaf"/>
      <Qualifier name="VANTOR_TIRSA_Create"/>
      <Property Name="Id" Type="string"><Qualifier name="Key"><Value>true</Value></Qualifier></Property>
      <Property Name="Size" Type="uint64"/>
      <Property Name="Label" Type="string"/>
      <Property Name="Status" Type="uint16"/>
      <Method Name="Resize" Type="uint32">
        <Parameter Name="NewSize" Type="uint64"><Qualifier name="In"/></Parameter>
        <Parameter Name="OldSize" Type="uint64">
          <Qualifier name="In"><Value>false</Value></Qualifier>
          <Qualifier name="Out"><Value>true</Value></Qualifier>
        </Parameter>
        <Parameter Name="Label" Type="string">
          <Qualifier name="In"/>
          <Qualifier name="Out"><Value>true</Value></Qualifier>
        </Parameter>
      </Method>
      <Method Name="Sleep" Type="uint32">
        <Parameter Name="Milliseconds" Type="uint32"><Qualifier name="In"/></Parameter>
      </Method>
      <Method Name="TransactionInfo" Type="uint32">
        <Parameter Name="Info" Type="string">
          <Qualifier name="In"><Value>false</Value></Qualifier>
          <Qualifier name="Out"><Value>true</Value></Qualifier>
        </Parameter>
      </Method>
      <Method Name="RaiseIndications" Type="uint32">
        <Parameter Name="Count" Type="uint32"><Qualifier name="In"/></Parameter>
        <Parameter Name="Batch" Type="uint32"><Qualifier name="In"/></Parameter>
      </Method>
    </Class>
    <Class Name="OT_Pool">
      <Qualifier name="VANTOR_TIRSA_IsLeaf"/>
      <Qualifier name="VANTOR_TIRSA_Create"/>
      <Property Name="Id" Type="string"><Qualifier name="Key"><Value>true</Value></Qualifier></Property>
      <Property Name="Name" Type="string"/>
    </Class>
    <Class Name="OT_PoolDisk">
      <Qualifier name="VANTOR_TIRSA_IsLeaf"/>
      <Qualifier name="Association"><Value>true</Value></Qualifier>
      <Qualifier name="VANTOR_TIRSA_Create"/>
      <Property Name="Pool" Type="REF OT_Pool"><Qualifier name="Key"/></Property>
      <Property Name="Disk" Type="REF OT_Disk"><Qualifier name="Key"/></Property>
    </Class>
    <Class Name="OT_Volume">
      <Qualifier name="VANTOR_TIRSA_IsLeaf"/>
      <Property Name="Id" Type="string"><Qualifier name="Key"><Value>true</Value></Qualifier></Property>
      <Property Name="Name" Type="string"/>
      <Property Name="Capacity" Type="uint64"/>
      <Property Name="Used" Type="uint64"/>
      <Property Name="BlockSize" Type="uint32"/>
      <Property Name="Blocks" Type="uint64"/>
      <Property Name="Online" Type="boolean"/>
      <Property Name="Thin" Type="boolean"/>
      <Property Name="Health" Type="uint16"/>
      <Property Name="Tier" Type="uint8"/>
      <Property Name="Label" Type="string"/>
      <Property Name="Owner" Type="string"/>
      <Property Name="Pool" Type="string"/>
      <Property Name="Extents" Type="uint32"/>
      <Property Name="Redundancy" Type="uint16"/>
      <Property Name="Ratio" Type="real64"/>
      <Property Name="Offset" Type="sint64"/>
      <Property Name="Serial" Type="string"/>
      <Property Name="Location" Type="string"/>
      <Property Name="Comment" Type="string"/>
    </Class>
  </ClassList>
</WexaProvider>
)";
}

inline const std::vector<const com::vantor::pelk::tirsa::api::ClassDef*>& proxyClasses()
{
    static const std::vector<const com::vantor::pelk::tirsa::api::ClassDef*>* classes = [] {
        auto* defs = new std::vector<const com::vantor::pelk::tirsa::api::ClassDef*>;
        std::vector<std::string> namespaces;
        com::vantor::pelk::tirsa::oopp::meta::QumoPrgFileParser(proxyRegistration()).parse(*defs, namespaces);
        return defs;
    }();
    return *classes;
}

}  // namespace oopptest

#endif
