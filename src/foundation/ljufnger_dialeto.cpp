/*
 * Writes SQL in the dialect of one process-wide database kind, where 0 is Oracle and 1 is
 * PostgreSQL. DefineTipoBanco has to run first, because until then the kind is 0 and Oracle text
 * comes out. For any other kind the statement and clause builders return an empty text, which the
 * caller must expect. Most functions only compose text; the row number sequence is the exception
 * and runs on the shared database: CriaSequenciaRownum gives a number, ExpressaoRownum uses it in
 * a query and RemoveSequenciaRownum drops the sequence afterwards.
 */
#include "foundation/ljufnger_dialeto.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/exception.h"

#include <atomic>
#include <QString>

namespace {
// Atomic, so threads can read it without a lock. SQLArvore and SQLChavesEstrangeiras read it twice
// in one call and rely on it not changing in between.
std::atomic<quint8> g_tipoBanco{0};
const QString kCrLf = QStringLiteral("\r\n");

// A name between double quotes, an inner double quote doubled: whatever the name holds,
// the statement goes on after it.
QString identificadorCitado(const QString &nome)
{
    // The copy is needed because replace works in place and nome is const. The name a"b comes out
    // as "a""b".
    return QLatin1Char('"') + QString(nome).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// A text between single quotes, an inner single quote doubled (backslashes are plain
// characters in both dialects' standard strings).
QString textoCitado(const QString &texto)
{
    return QLatin1Char('\'') + QString(texto).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}
} // namespace

void DefineTipoBanco(quint8 tipo) { g_tipoBanco = tipo; }
quint8 TipoBanco() { return g_tipoBanco; }

QString SiglaTipoBanco(quint8 tipo)
{
    switch (tipo) {
    case 0: return QStringLiteral("ORA");
    case 1: return QStringLiteral("PG");
    default: return QString();
    }
}

QString SiglaBancoAtual() { return SiglaTipoBanco(TipoBanco()); }

// Names more kinds than there are dialects: 2 to 4 have a name here but an empty abbreviation and
// no SQL.
QString NomeTipoBanco()
{
    switch (TipoBanco()) {
    case 0: return QStringLiteral("Oracle");
    case 1: return QStringLiteral("PostGreSQL");
    case 2: return QStringLiteral("bdInterBase");
    case 3: return QStringLiteral("SQLServer");
    case 4: return QStringLiteral("MySQL");
    default: return QStringLiteral("Nenhum");
    }
}

// Folds a name the way the server folds unquoted ones: lower case for PostgreSQL, upper case for
// every other kind. Only the letters A to Z change, by the ASCII distance of 32, so "Preço"
// becomes "PREçO" on Oracle.
QString AjustaNomeBanco(const QString &nome)
{
    const bool lower = TipoBanco() == 1;
    QString out = nome;
    for (QChar &c : out) {
        const ushort u = c.unicode();
        if (lower && u >= 'A' && u <= 'Z')
            c = QChar(u + 32);
        else if (!lower && u >= 'a' && u <= 'z')
            c = QChar(u - 32);
    }
    return out;
}

// The two limits belong in different places of a statement, so alvo tells which one the caller is
// writing: 'O' answers only on Oracle, 'P' only on PostgreSQL, 'T' on both. With n = 10 and 'O',
// Oracle gets "   AND ROWNUM<=10", which needs a WHERE condition before it, and PostgreSQL gets
// nothing. Oracle counts ROWNUM before an ORDER BY of the same select, whereas LIMIT cuts after
// it.
QString ClausulaLimiteLinhas(int n, char alvo)
{
    switch (TipoBanco()) {
    case 0:
        return alvo == 'O' || alvo == 'T' ? QStringLiteral("   AND ROWNUM<=") + QString::number(n) : QString();
    case 1:
        return alvo == 'P' || alvo == 'T' ? QStringLiteral(" LIMIT ") + QString::number(n) : QString();
    default:
        return QString();
    }
}

// Both forms return the number as text in a column named SEQUEN, so the caller reads them alike.
QString SQLProximoValorSequencia(const QString &sequencia)
{
    switch (TipoBanco()) {
    case 0: return QStringLiteral("SELECT CAST(") + sequencia + QStringLiteral(".NextVal AS VARCHAR(10)) as SEQUEN FROM dual");
    case 1: return QStringLiteral("SELECT CAST(NextVal('") + sequencia + QStringLiteral("') AS VARCHAR(10)) as SEQUEN");
    default: return QString();
    }
}

// argumentos is finished SQL text, placed between the parentheses as it stands. The PostgreSQL
// form is a SELECT and so returns a result, which the Oracle block does not.
QString SQLChamaProcedure(const QString &procedure, const QString &argumentos)
{
    switch (TipoBanco()) {
    case 0: return QStringLiteral("BEGIN ") + procedure + QLatin1Char('(') + argumentos + QStringLiteral("); END;");
    case 1: return QStringLiteral("select ") + procedure + QLatin1Char('(') + argumentos + QStringLiteral(") ;");
    default: return QString();
    }
}

// On Oracle the value stays in v and is lost, so the block only shows whether the expression can
// be evaluated, and a text over 254 characters raises an error. PostgreSQL returns the value as a
// row.
QString SQLAvaliaExpressao(const QString &expressao)
{
    switch (TipoBanco()) {
    case 0: return QStringLiteral("DECLARE v varchar2(254); BEGIN v:= ") + expressao + QStringLiteral("; END;");
    case 1: return QStringLiteral("select ") + expressao + QLatin1Char(';');
    default: return QString();
    }
}

// ALTER USER takes no bind parameters, so both values are quoted into the text. Oracle expects the
// password in the form of an identifier, PostgreSQL as a string. A quoted user name is
// case-sensitive and must be given as the server stores it.
QString SQLAlteraSenhaUsuario(const QString &usuario, const QString &senha)
{
    switch (TipoBanco()) {
    case 0: return QStringLiteral("ALTER USER ") + identificadorCitado(usuario) + QStringLiteral(" IDENTIFIED BY ")
                   + identificadorCitado(senha);
    case 1: return QStringLiteral("ALTER USER ") + identificadorCitado(usuario) + QStringLiteral(" WITH PASSWORD ")
                   + textoCitado(senha);
    default: return QString();
    }
}

// A returned row means the role was granted directly to the user; the name is compared with its
// exact case. Kinds other than Oracle get an empty text.
QString SQLPapelDBA(const QString &usuario)
{
    if (TipoBanco() != 0)
        return QString();
    return QStringLiteral("SELECT GRANTEE") + kCrLf + QStringLiteral("  FROM DBA_ROLE_PRIVS") + kCrLf
           + QStringLiteral(" WHERE GRANTEE = ") + textoCitado(usuario) + kCrLf
           + QStringLiteral("   AND GRANTED_ROLE = 'DBA'");
}

// Oracle ignores n. On PostgreSQL the sequence keeps counting, so a second query with the same n
// continues where the first stopped instead of starting at 1.
QString ExpressaoRownum(int n)
{
    switch (TipoBanco()) {
    case 0: return QStringLiteral("ROWNUM");
    case 1: return QStringLiteral("nextval('sqrownumtemp") + QString::number(n) + QStringLiteral("')");
    default: return QString();
    }
}

QString ColunaIdentificadorLinha()
{
    switch (TipoBanco()) {
    case 0: return QStringLiteral("ROWID");
    case 1: return QStringLiteral("OID");
    default: return QString();
    }
}

QString TipoNumericoBanco()
{
    switch (TipoBanco()) {
    case 0: return QStringLiteral("NUMBER");
    case 1: return QStringLiteral("NUMERIC");
    default: return QString();
    }
}

void DefineParametroMemo(Param &parametro, const QString &texto) { parametro.SetAsString(texto); }

// Returns 0 and does nothing outside PostgreSQL. Otherwise the permanent sequence sqrownum
// supplies the suffix: 7 creates SQROWNUMTEMP7, which the server folds to the lower-case name used
// by ExpressaoRownum. The temporary sequence belongs to the session, so it must be used and
// dropped on the same connection.
int CriaSequenciaRownum()
{
    if (TipoBanco() != 1)
        return 0;
    Connection &db = SharedDatabase();
    Query q(&db);
    q.SQL().Add(QStringLiteral("SELECT NextVal('sqrownum') as SEQUEN"));
    q.Open();
    const int n = q.FieldByName(QStringLiteral("SEQUEN")).AsInteger();
    q.Close();
    const QString create = QStringLiteral("CREATE TEMPORARY SEQUENCE SQROWNUMTEMP") + QString::number(n)
                           + QStringLiteral(" INCREMENT 1 MINVALUE 1 CYCLE ;");
    const QString drop = QStringLiteral("DROP SEQUENCE SQROWNUMTEMP") + QString::number(n) + QLatin1Char(';');
    // Inside a transaction a failed statement would abort the whole unit: the first attempt
    // runs under a savepoint so the retry can go on.
    const bool inTransaction = db.InTransaction();
    // PostgreSQL refuses a savepoint outside a transaction, hence the test.
    if (inTransaction)
        db.ExecuteDirect(QStringLiteral("SAVEPOINT sqrownum_cria"));
    try {
        db.ExecuteDirect(create);
        if (inTransaction)
            db.ExecuteDirect(QStringLiteral("RELEASE SAVEPOINT sqrownum_cria"));
    } catch (const EDatabaseError &) {
        // This must come before the drop, since an aborted transaction rejects every other
        // statement until it is rolled back.
        if (inTransaction)
            db.ExecuteDirect(QStringLiteral("ROLLBACK TO SAVEPOINT sqrownum_cria"));
        // Handles a sequence of the same number left over in this session. If the drop or the
        // second create fails, that error reaches the caller.
        db.ExecuteDirect(drop);
        db.ExecuteDirect(create);
    }
    return n;
}

void RemoveSequenciaRownum(int n)
{
    if (TipoBanco() != 1)
        return;
    SharedDatabase().ExecuteDirect(QStringLiteral("DROP SEQUENCE SQROWNUMTEMP") + QString::number(n) + QLatin1Char(';'));
}

// Oracle walks the tree with CONNECT BY, PostgreSQL with connectby from the tablefunc extension.
// inicio is the starting code; when it is empty, the walk begins at the rows without a parent.
QString SQLArvore(const QString &colunas, const QString &tabela, const QString &codigo,
                  const QString &pai, const QString &inicio, bool colunasPadrao)
{
    QString sql;
    if (TipoBanco() == 0) {
        sql = QStringLiteral("SELECT ");
        if (colunasPadrao)
            sql += codigo + QStringLiteral(" as codigo, ") + pai + QStringLiteral(" as codpai, level as nivel, rownum as ordem ");
        sql += colunas + kCrLf + QStringLiteral("  FROM ") + tabela + kCrLf
               + QStringLiteral("CONNECT BY PRIOR (") + codigo + QStringLiteral(") = (") + pai + QLatin1Char(')') + kCrLf;
        if (!inicio.isEmpty())
            sql += QStringLiteral("  START WITH (") + codigo + QStringLiteral(") = (") + inicio + QLatin1Char(')');
        else
            sql += QStringLiteral("  START WITH (") + pai + QStringLiteral(") is null ");
        return sql;
    }
    if (TipoBanco() != 1)
        return QString();
    // The text 'NULL' is an artificial top node: the first half of the inner union creates it, and
    // coalesce hangs every row without a parent under it. Starting there reaches the whole tree.
    const QString start = inicio.isEmpty() ? QStringLiteral("NULL") : inicio;
    // Each comma gains the alias: "NOME,TIPO" becomes " t.NOME,t.TIPO". The list must hold plain
    // column names, because a comma inside a function call would be prefixed too.
    QString cols = colunas;
    if (!cols.isEmpty())
        cols = QStringLiteral(" t.") + cols.replace(QLatin1Char(','), QStringLiteral(",t."));
    // The table text also goes inside the quoted argument of connectby, where its own quotes must
    // be doubled; the join further down uses it unchanged.
    QString tabelaCitada = tabela;
    tabelaCitada.replace(QLatin1Char('\''), QStringLiteral("''"));
    sql = QStringLiteral("SELECT ");
    if (colunasPadrao)
        sql += QStringLiteral("  c.conn_codigo as codigo, case c.conn_codpai when 'NULL' then null ") + kCrLf
               + QStringLiteral("                               else c.conn_codpai") + kCrLf
               + QStringLiteral("   end as codpai, c.level as nivel, c.ordem-1 as ordem , ");
    // Depth 0 means no limit and '~' separates the codes in the branch text. The artificial node
    // has level 0 and order 1, so real roots get level 1 as on Oracle, and the "ordem-1" above
    // closes the gap left when the last WHERE removes that node.
    sql += cols + kCrLf
           + QStringLiteral("  FROM connectby('(select to_char(''NULL'') as filho, ") + kCrLf
           + QStringLiteral("                           to_char(null) as pai,") + kCrLf
           + QStringLiteral("                           0 as ordem          ") + kCrLf
           + QStringLiteral("                      from dual") + kCrLf
           + QStringLiteral("                    union all  ") + kCrLf
           + QStringLiteral("                    select to_char(") + codigo + QStringLiteral(") as filho,") + kCrLf
           + QStringLiteral("                           coalesce(to_char(") + pai + QStringLiteral("),''NULL'') as pai,") + kCrLf
           + QStringLiteral("                           0 as ordem          ") + kCrLf
           + QStringLiteral(" from ") + tabelaCitada + QStringLiteral(" int) tab', 'filho', 'pai', 'ordem','")
           + start + QStringLiteral("', 0, '~')") + kCrLf
           // connectby wants the declared key types to match the sub-select's, which are text here
           + QStringLiteral("       AS c (conn_codigo TEXT, conn_codpai TEXT, level int, arvore text, ordem int)") + kCrLf
           + QStringLiteral("       INNER JOIN ") + tabela + QStringLiteral(" t ON c.conn_codigo  = (") + codigo + QLatin1Char(')') + kCrLf
           + QStringLiteral(" where conn_codigo<>'NULL' ");
    return sql;
}

// Lists the foreign keys that point at the primary key of the table in :TABLE_NAME, one row per
// column pair and with the same four column names in both dialects. The schema comes from
// TT_IDF.USUADM.
QString SQLChavesEstrangeiras()
{
    if (TipoBanco() == 0) {
        // Equal POSITION pairs the columns of a composite key; without it a two-column key would
        // give four rows instead of two.
        return QStringLiteral(
            "SELECT FKCON.TABLE_NAME, FKCON.CONSTRAINT_NAME, FKCOL.COLUMN_NAME, PKCOL.COLUMN_NAME AS PKCOLUMN_NAME\r\n"
            "  FROM ALL_CONSTRAINTS PKCON, ALL_CONSTRAINTS FKCON, ALL_CONS_COLUMNS FKCOL, ALL_CONS_COLUMNS PKCOL\r\n"
            " WHERE PKCON.CONSTRAINT_TYPE = capslock('P')\r\n"
            "   AND PKCON.TABLE_NAME = capslock(:TABLE_NAME)\r\n"
            "   AND PKCON.OWNER = (SELECT IDF.USUADM FROM TT_IDF IDF)\r\n"
            "   AND FKCON.R_CONSTRAINT_NAME = PKCON.CONSTRAINT_NAME\r\n"
            "   AND FKCON.OWNER = PKCON.OWNER\r\n"
            "   AND FKCON.CONSTRAINT_TYPE = capslock('R')\r\n"
            "   AND FKCOL.CONSTRAINT_NAME = FKCON.CONSTRAINT_NAME\r\n"
            "   AND FKCOL.OWNER = FKCON.OWNER\r\n"
            "   AND PKCOL.CONSTRAINT_NAME = PKCON.CONSTRAINT_NAME\r\n"
            "   AND PKCOL.OWNER = PKCON.OWNER\r\n"
            "   AND PKCOL.POSITION = FKCOL.POSITION\r\n"
            " ORDER BY FKCON.TABLE_NAME, FKCON.CONSTRAINT_NAME, FKCOL.POSITION");
    }
    if (TipoBanco() != 1)
        return QString();
    // conkey and confkey are parallel arrays, so a column's place in the first picks its partner
    // in the second: with {3,5} and {1,2}, column 5 is second and pairs with 2. The @> and <@
    // tests together accept the same columns in any order, and the conname comparison then keeps
    // only the primary key. Tables the user may not read are left out.
    return QStringLiteral(
        "SELECT FKtab.relname AS TABLE_NAME, FKCON.conname AS CONSTRAINT_NAME,\r\n"
        "       FKCOL.attname AS COLUMN_NAME, PKCOL.attname AS PKCOLUMN_NAME\r\n"
        "  FROM pg_constraint PKCON\r\n"
        "  JOIN pg_class tab ON tab.oid = PKCON.conrelid\r\n"
        "  JOIN pg_namespace scm ON scm.oid = tab.relnamespace\r\n"
        "  JOIN pg_constraint FKCON ON FKCON.connamespace = scm.oid AND FKCON.contype = 'f'\r\n"
        "  JOIN pg_class FKtab ON FKtab.oid = FKCON.conrelid\r\n"
        "  JOIN pg_constraint R_FKCON ON R_FKCON.conrelid = FKCON.confrelid\r\n"
        "                            AND R_FKCON.contype IN ('p', 'u')\r\n"
        "                            AND R_FKCON.conkey @> FKCON.confkey AND R_FKCON.conkey <@ FKCON.confkey\r\n"
        "  JOIN pg_attribute FKCOL ON FKCOL.attrelid = FKCON.conrelid AND FKCOL.attnum = ANY (FKCON.conkey)\r\n"
        "  JOIN pg_attribute PKCOL ON PKCOL.attrelid = FKCON.confrelid\r\n"
        "                         AND PKCOL.attnum = FKCON.confkey[array_find(FKCON.conkey, FKCOL.attnum)]\r\n"
        " WHERE PKCON.contype = 'p'\r\n"
        "   AND tab.relname = capslock(:TABLE_NAME)\r\n"
        "   AND scm.nspname = (SELECT IDF.USUADM FROM TT_IDF IDF)\r\n"
        "   AND R_FKCON.conname = PKCON.conname\r\n"
        "   AND has_table_privilege(tab.oid, 'SELECT')\r\n"
        "   AND has_table_privilege(FKtab.oid, 'SELECT')\r\n"
        " ORDER BY FKtab.relname, FKCON.conname, array_find(FKCON.conkey, FKCOL.attnum)");
}
