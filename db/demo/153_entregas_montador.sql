-- The assembler of the delivery day: a user who assembles sold goods at the customer's or in
-- the store (FAZMON 'T', offered as "Montador" in the assembly control), who may open the
-- assembly control (84) and log in to the program (307); a login role of the same name, as
-- the other users of the shipping floor (151_entregas_usuarios.sql).
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'MONTADOR') THEN
    BEGIN  -- another installation may create it at the same moment
      EXECUTE format('CREATE ROLE %I LOGIN PASSWORD %L IN ROLE %I', 'MONTADOR', '963718', qualdono() || '_USUARIOS');
    EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL;
    END;
  END IF;
END $$;

INSERT INTO tt_usu (filusu, codusu, apeusu, nomusu, codext, signat, csenha, senha1, senha2, filatv, cfgini, fazmon) VALUES
  ('001', '    13', 'MONTADOR', 'JORGE DA MONTAGEM', '0000001006', 2, upper(md5('963718')), NULL, NULL, NULL, 'F', 'T')
ON CONFLICT DO NOTHING;

INSERT INTO user_permission (filusu, codusu, numper)
VALUES ('001', '    13', 307), ('001', '    13', 84)
ON CONFLICT DO NOTHING;
