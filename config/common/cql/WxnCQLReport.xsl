<?xml version="1.0" encoding="utf-8"?>
<!-- Shows the answer of the support site's test query ("/QumoDebug/query")
     as a page: the columns of the select list, one row per selected row
     (an array as its elements, one per line), or the error. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="utf-8"/>

  <xsl:template match="/">
    <html>
      <head><title>CIM Query Results</title></head>
      <body>
        <b>CIM Query Results</b>
        <hr/>
        <xsl:apply-templates select="CIM/MESSAGE/SIMPLERSP/IMETHODRESPONSE"/>
        <br/>
        <a href="/QumoDebug/query">Perform another query</a>
        <br/>
        <a href="/QumoDebug">Back to debug menu</a>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="IMETHODRESPONSE">
    <xsl:for-each select="ERROR">
      <p id="error">Error <xsl:value-of select="@CODE"/>: <xsl:value-of select="@DESCRIPTION"/></p>
    </xsl:for-each>
    <xsl:for-each select="IRETURNVALUE/TABLE">
      <table id="results" border="1" cellpadding="3">
        <tr>
          <xsl:for-each select="TABLEROW.DECLARATION/TABLECELL.DECLARATION">
            <th><xsl:value-of select="@NAME"/></th>
          </xsl:for-each>
        </tr>
        <xsl:for-each select="TABLEROW">
          <tr>
            <xsl:for-each select="*">
              <td><xsl:apply-templates select="."/></td>
            </xsl:for-each>
          </tr>
        </xsl:for-each>
      </table>
      <p id="count"><xsl:value-of select="count(TABLEROW)"/> row(s)</p>
    </xsl:for-each>
  </xsl:template>

  <xsl:template match="VALUE.ARRAY|VALUE.REFARRAY">
    <xsl:for-each select="VALUE">
      <xsl:value-of select="."/>
      <xsl:if test="position() != last()"><br/></xsl:if>
    </xsl:for-each>
  </xsl:template>

  <xsl:template match="VALUE.NULL">
    <i>NULL</i>
  </xsl:template>

  <xsl:template match="VALUE|VALUE.REFERENCE">
    <xsl:value-of select="."/>
  </xsl:template>
</xsl:stylesheet>
