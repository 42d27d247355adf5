#pragma once

#include "engine/base/dstring.h"
#include "engine/base/vectores.h"

class TPDAUIEngineXml;

// The skins' CSS-like style sheets. Rules are not applied while drawing: they are written into a parsed
// toolkit XML tree as ordinary attributes before any element is built from it.
class TPDAUIEngineStyleSheet {
 public:
  // One compound selector such as 'button.big#ok:Landscape'. Empty fields match anything.
  struct SelectorItem {
    DString id;
    // Stored lower-case.
    DString tag;
    // The whole value of the node's "class" attribute.
    DString className;
    bool landscapeOnly = false;
  };

  // The selector items, first to last, with the rule's declarations. Rules sort by specificity, then
  // by order (the position of the rule's line in the style text).
  class Rule : public Vector<SelectorItem> {
   public:
    Rule() : Vector<SelectorItem>(4, 4) {}

    bool operator<(Rule const& otra) const {
      return specificity != otra.specificity ? specificity < otra.specificity : order < otra.order;
    }
    bool operator==(Rule const& otra) const { return specificity == otra.specificity && order == otra.order; }

    // Whether the last item matches the node and every earlier one some ancestor above the previous
    // match (the nearest is taken). ":Landscape" items match only while the skin settings say the
    // screen is in landscape; with no skin settings set they do not match.
    bool Matches(TPDAUIEngineXml const& nodo) const;

    // The text between the braces, trimmed ('color: red; font: 12').
    DString declarations;
    int specificity = 0;
    int order = 0;
  };

  // Deletes every rule of the list, then parses the text into new rules, sorted. Nothing in a style
  // text is an error: what makes no rule is passed over, an unclosed comment ends the text.
  static void Parse(VectorPO<Rule>& reglas, char const* texto);
  // Applies the rules to the node, then to each of its children in order. The node's own attributes
  // win over declarations unless they are "!important".
  static void Apply(VectorPO<Rule> const& reglas, TPDAUIEngineXml& nodo);
};
