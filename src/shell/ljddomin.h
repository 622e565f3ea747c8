// Domain lists: the small code tables (branches, class levels, departments, natures, states
// of manifests and delivery items...) that fill most combo boxes of the program. A screen
// names a list by its number (0 to 165) and gets one entry per row: the description, marked
// " --> Desativado" when the row is not active, carrying the row's code as its value.
#pragma once
#include <QComboBox>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QComboBox;

// Number of domain lists; valid numbers are 0 .. ListasDominio - 1.
constexpr int ListasDominio = 166;

class TdmDominio {
public:
    // The list's stored statement, with its "%MACRO%" mark where a filter goes; empty for a
    // number outside 0..165.
    static QString TextoLista(int lista);
    // The name of the list (the name of the data module's query that holds it).
    static QString NomeLista(int lista);
    // The statement run for a filter: "%MACRO%" replaced (in any letter case) by nothing, or by
    // "AND " + filter when the text already has a WHERE, else "WHERE " + filter. A list whose
    // mark stands ahead of its own WHERE (29, 71, 72, 122) takes " AND " + filter at the end of
    // that WHERE's condition. A list without the mark ignores the filter.
    static QString TextoFiltrado(int lista, const QString &filtro);
};

// Fills the combo box with the rows of the list that match the filter, read on the session
// connection (SessionConnection()). Each item shows the description (plus " --> Desativado"
// when the active flag is not exactly "T") and carries the code as its item data; no item is
// chosen afterwards.
// The filter is SQL text: a condition without its keyword (" MULATI='T' ", "CODCHR IN ('A','F')"),
// empty for every row. It is pasted into the statement as given, so every value a caller puts
// in it (typed text, a code read from a row) must go through QuotedStr:
//     PreencheComboDominioFiltro(combo, 31, u"CODFIL = "_s + QuotedStr(filial));
// A database error propagates and leaves the combo box empty; the next fill of the list starts
// from its stored text again. A number outside 0..165 raises EDatabaseError
// ("Lista de domínio inexistente: N. As listas vão de 0 a 165.").
void PreencheComboDominioFiltro(QComboBox *combo, int lista, const QString &filtro);
void PreencheComboDominio(QComboBox *combo, int lista);
// Fills the combo box again with every row of the list, keeping the code that was chosen when
// it is still there (none chosen otherwise).
void RepreencheComboDominio(QComboBox *combo, int lista);

// Every entry of the list as a grid's drop-down column takes them: the text a combo box item
// shows and its code, in the list's order.
QList<QPair<QString, QVariant>> ItensListaDominio(int lista);

// The code (item data) of the combo box's chosen item, empty when none is chosen.
QString ValorComboDominio(const QComboBox *combo);
// Chooses the item whose code is the value (compared as stored); none when absent.
void DefineValorComboDominio(QComboBox *combo, const QString &valor);
