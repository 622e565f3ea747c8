-- Passwords of the demo's people that the password policy accepts (at least six letters and
-- digits, without the nickname, a run such as "abc" or "123", or three equal characters), so
-- that a first login is not sent to "Alteração de Senha" and the README's password keeps
-- working. The database password and the system password stay the same. A user whose row no
-- longer holds the former demo password (changed in the program) keeps the one chosen.
--   GERENTE  gestor2024
--   VENDEDOR balcao2024
--   CAMPINAS filial2024
--   ANTIGO   legado2024, still only in the legacy digests (SENHA1/SENHA2 of branch 001,
--            user 6), stored as MD5 by the first login
-- The schema owner's password is the installation's (scripts/demo.sh gives the demo's).

DO $$
DECLARE
  r record;
BEGIN
  FOR r IN SELECT * FROM (VALUES ('GERENTE', 'gerente', 'gestor2024'), ('VENDEDOR', 'vendedor', 'balcao2024'),
                                 ('CAMPINAS', 'campinas', 'filial2024')) AS v(nome, antiga, nova) LOOP
    IF EXISTS (SELECT 1 FROM tt_usu WHERE apeusu = r.nome AND csenha = upper(md5(r.antiga)))
       AND EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r.nome) THEN
      EXECUTE format('ALTER ROLE %I PASSWORD %L', r.nome, r.nova);
      UPDATE tt_usu SET csenha = upper(md5(r.nova)) WHERE apeusu = r.nome;
    END IF;
  END LOOP;
  IF EXISTS (SELECT 1 FROM tt_usu WHERE apeusu = 'ANTIGO' AND csenha IS NULL
                                    AND senha1 = '8636086264' AND senha2 = '7559456689')
     AND EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'ANTIGO') THEN
    EXECUTE format('ALTER ROLE %I PASSWORD %L', 'ANTIGO', 'legado2024');
    UPDATE tt_usu SET senha1 = '3770204003', senha2 = '5480635696' WHERE apeusu = 'ANTIGO';
  END IF;
END $$;
