// The SQL dialect switch: the program writes its SQL in the Oracle style, and these helpers
// give the pieces that differ on PostgreSQL. One switch for the whole process: 0 Oracle
// (the value at start-up), 1 PostgreSQL, set at login.
#pragma once
#include <QString>

class Param;

void DefineTipoBanco(quint8 tipo);
quint8 TipoBanco();
QString SiglaTipoBanco(quint8 tipo);   // "ORA" for 0, "PG" for 1, empty otherwise
QString SiglaBancoAtual();
QString NomeTipoBanco();
// Identifiers in the catalogue's case: upper for Oracle (and any value but 1), lower for
// PostgreSQL; only the letters a-z and A-Z change.
QString AjustaNomeBanco(const QString &nome);

// Statement pieces.
QString ClausulaLimiteLinhas(int n, char alvo);   // alvo 'O' Oracle, 'P' PostgreSQL, 'T' both
QString SQLProximoValorSequencia(const QString &sequencia);
QString SQLChamaProcedure(const QString &procedure, const QString &argumentos);
QString SQLAvaliaExpressao(const QString &expressao);
// The user's password change: the user and (Oracle) the password between double quotes,
// (PostgreSQL) the password between single quotes; an inner quote of the same kind is
// doubled, so a typed value stays one name or one text.
QString SQLAlteraSenhaUsuario(const QString &usuario, const QString &senha);
// Oracle: the query of the user's DBA role, the user a quoted text; empty on PostgreSQL.
QString SQLPapelDBA(const QString &usuario);
QString ExpressaoRownum(int n);
QString ColunaIdentificadorLinha();
QString TipoNumericoBanco();

// Helpers that run statements on the session's shared database.
void DefineParametroMemo(Param &parametro, const QString &texto);
int CriaSequenciaRownum();
void RemoveSequenciaRownum(int n);
QString SQLArvore(const QString &colunas, const QString &tabela, const QString &codigo,
                  const QString &pai, const QString &inicio, bool colunasPadrao);
QString SQLChavesEstrangeiras();
