// The data dictionary: TT_ARQ names the tables, TT_LAY describes their columns, tp_lay the
// custom columns; from them come readable SELECT statements (columns titled for the user,
// codes replaced by their texts), numeric display formats and the mandatory-column test.
#pragma once
#include "platform/exception.h"
#include <QMap>
#include <QString>

class Query;
class RecordViewPanel;

// Raised, without a message of its own, when the dictionary cannot be read: the caller's
// operation ends silently.
class EDicionarioIndisponivel : public EAbort {
public:
    QString ClassName() const override { return QStringLiteral("EDicionarioIndisponivel"); }
};

// A readable SELECT of a described table. familia "TD" reads the domain list "D" + codigo;
// any other family the table codigo. colunasExtras and joinsExtras are SQL pieces appended
// to the column list and to the FROM part; condicao is the WHERE condition without its
// keyword; excluidas are column names joined by "-". When the dictionary cannot be read,
// or describes nothing to select, the operation ends with EDicionarioIndisponivel.
// The columns are named by their titles. A title longer than the server keeps in a name (63
// bytes) names its column by its start (numbered when two starts are alike); titulos then
// receives that name and the whole title, for the field's label (AbreQuerySeAlterada).
QString MontaSelectDicionario(const QString &familia, const QString &codigo, const QString &colunasExtras,
                              const QString &joinsExtras, const QString &condicao, const QString &excluidas,
                              QMap<QString, QString> *titulos = nullptr);

// Builds the readable SELECT of a detail table ("REC", "PAG", "IOR", "IVE", "IPE", "ICO" with
// their own joins and columns; any other code plainly) and opens it in the query.
void AbreConsultaDetalhe(const QString &familia, Query &query, const QString &detalhe, const QString &condicao);

// Replaces the query's text only when it differs, then opens the query when it is closed;
// the fields named in titulos take the whole title as their label.
void AbreQuerySeAlterada(Query &query, const QString &sql, const QMap<QString, QString> &titulos = {});

// Display formats of the described numeric columns (TIPCPO "F") of a table for the query's
// fields; colunaNome is "NOMCPO" or "NOMUSU", whichever the query's field names are.
void FormataCamposDicionario(Query &query, const QString &codigo, const QString &colunaNome);

// Display formats of the query's fields from the catalogue's numeric columns with decimals
// of a physical table. Raises EDicionarioIndisponivel when the catalogue cannot be read and
// EDatabaseError when the query lacks one of those columns.
Query &FormataCamposNumericosTabela(const QString &tabela, Query &query);

// Lists the query's fields on the record-view panel with the titles of the custom-column
// layout (tp_lay) of the table; yes/no columns become check boxes ("T"/"F"). excluidos holds
// field names in either case, each followed by ",". The panel is shown only when it lists a field.
void ConfiguraPainelRegistro(const QString &codigo, RecordViewPanel &painel, Query &query, const QString &excluidos);

// True when the custom column of the table may not be empty (tp_lay.PODNUL "F"). The codes
// are compared as given, so callers pass them in upper case.
bool CampoObrigatorio(const QString &codigo, const QString &coluna);
